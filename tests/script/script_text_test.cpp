// The script text format: compile, the dump's view of a file, decompile back to the same bytes.
#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "script/command_registry.h"
#include "tools/script_text/script_compiler.h"
#include "tools/script_text/script_decompiler.h"
#include "tools/script_text/script_listing.h"
#include "tools/script_text/script_writer.h"
#include "tools/script_text/tempo.h"
#include "tools/script_text/text_syntax.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Every source is compiled under the name show.txt, which is why the mistake tests expect messages
// that begin with "show.txt:" and a line number.
Bytes Compile(const std::string& source) { return CompileScript(source, "show.txt"); }

// A show that uses every command type and every way of writing a parameter.
const char* const kEveryCommand = R"(# every command type
0 music 1500 "music\\theme.ogg"
0:00.250 effect "Scene" 250 2 0 "intro.scene" 1.5 -2e3 real:7 int:0x10 text:"a \"b\"\x00"
1:02.500 show 2 0
-5 autoclear 1 1   # before the clock starts
100 target-create 1 256 256
200 target-release 1
300 target-set 2 1
400 param 2 3 0xFFAA00
500 0 "type zero"
600 200
700 raw 05 fe 0102
bytes 04000000 01020304
)";

// The first eight lines of the source use types 1 to 8 in order, so the record at index i has type
// i + 1. The last four are the odd ones: type 0, a type byte above 127, a parameter cut off by the
// end of its record, and a record too short for a type. A line put in between shifts the indexes
// used below.
TEST(ScriptText, EveryCommandTypeSurvivesCompileDumpDecompileCompile) {
  const Bytes compiled = Compile(kEveryCommand);
  const auto records = ListScript(compiled, CommandRegistry::Instance());
  // A wrong count ends the test here, before the fixed indexes below could reach past the list.
  ASSERT_EQ(records.size(), 12u);
  for (std::int32_t type = 1; type <= 8; ++type) {
    EXPECT_EQ(records[type - 1].type, type);
  }
  EXPECT_EQ(records[1].start, 250);
  EXPECT_TRUE(records[1].accepted);  // the create-effect command is registered
  ASSERT_EQ(records[1].params.size(), 10u);
  EXPECT_EQ(records[1].params[0].param.text, "Scene");
  EXPECT_EQ(records[1].params[6].param.real, -2000.0f);
  EXPECT_EQ(records[1].params[7].source, ParamSource::kReal);
  EXPECT_EQ(records[1].params[8].param.integer, 16);
  // The length 6 is passed because the text ends in a zero byte, at which a plain C string would
  // stop after five.
  EXPECT_EQ(records[1].params[9].param.text, std::string("a \"b\"\0", 6));
  // Records keep the order of their lines and are not sorted by time: the start of -5 stays
  // fourth, behind the show at 62500 ms.
  EXPECT_EQ(records[3].start, -5);
  EXPECT_EQ(records[7].params[2].param.integer, 0xFFAA00);
  // The type byte is read as signed, so 200 is listed as 200 - 256 = -56.
  EXPECT_EQ(records[9].type, -56);
  // The tag 0xFE announces a real of 4 bytes, but only 01 02 follow it in the record.
  EXPECT_EQ(records[10].params[0].source, ParamSource::kCutOff);
  // A type byte and a start time take 5 bytes. This record declares 4, so it is listed without a
  // type even though its first byte is 1.
  EXPECT_FALSE(records[11].type);

  // The remark about an unregistered type is written as a # line of its own, which compiling
  // ignores, so the bytes still come out the same.
  const std::string decompiled = DecompileScript(compiled, CommandRegistry::Instance());
  EXPECT_EQ(Compile(decompiled), compiled) << decompiled;
  EXPECT_NE(decompiled.find("1:02.500 show 2 0\n"), std::string::npos) << decompiled;
  EXPECT_NE(decompiled.find("# not loaded: no command is registered for type 0\n"
                            "0:00.500 0 \"type zero\"\n"),
            std::string::npos)
      << decompiled;
}

// Bars and beats on the tempo line's grid: bar 1 beat 1 at its offset, a beat every 60000 / BPM
// ms, counted from 1, as start times and as parameters (an origin).
TEST(ScriptText, BarsAndBeatsCompileToMilliseconds) {
  // At 120 BPM a beat is 500 ms, so @17.3 is 16 * 4 + 2 = 66 beats after the offset: 33000 + 500 =
  // 33500. The second tempo line holds for the lines below it, with 3 beats to a bar: @2.1 is 3
  // beats of 666.67 ms, 2000, and +10 makes 2010.
  const Bytes compiled = Compile(
      "\xEF\xBB\xBFtempo 120 500\n"  // editors' byte order mark is skipped
      "@17.3 effect \"Fade\" @17.3 0 0 0 1 1000\n"
      "@1 show 1 0\n"
      "tempo 90 0 3\n"
      "@2.1+10 show 1 1\n");
  EXPECT_EQ(DecompileScript(compiled, CommandRegistry::Instance()),
            "0:33.500 effect \"Fade\" 33500 0 0 0 1 1000\n"
            "0:00.500 show 1 0\n"
            "0:02.010 show 1 1\n");
  // The way back from milliseconds: what is left over after a whole beat is written as +120, and
  // time 0, one beat before the offset, becomes the last beat of bar 0. 33760 lies 66.52 beats
  // after the offset and so rounds up to beat 67, at 34000.
  const Tempo tempo{120, 500, 4};
  EXPECT_EQ(tempo.BarBeat(33500), "@17.3");
  EXPECT_EQ(tempo.BarBeat(33620), "@17.3+120");
  EXPECT_EQ(tempo.BarBeat(0), "@0.4");
  EXPECT_EQ(tempo.NearestBeat(33760), 34000);
}

// A ramp is the param records the player reads, from FROM at START to TO at END every STEP ms,
// a colour channel by channel; its records are merged in by time, so that it holds no line
// below it back.
TEST(ScriptText, ARampCompilesToParamRecordsMergedInByTime) {
  // The first ramp has records at 1000, 1400 and 1800 and a shorter last step to its end at 2000.
  // At 1400 it is 0.4 of the way, so blue is 0.4 * 255 = 102 = 0x66 while alpha stays 0xFF. That
  // record goes before the show line of the same time.
  const Bytes compiled = Compile(
      "0    effect \"Scene\" 0 6 0 \"box.scene\" 0.0 0.5 0.0\n"
      "1000 ramp   6 1 0xFF000000 0xFF0000FF 2000 400\n"
      "1400 show   1 0\n"
      "0    ramp   5 3 0 10 10 4\n");
  EXPECT_EQ(DecompileScript(compiled, CommandRegistry::Instance()),
            "0:00.000 effect \"Scene\" 0 6 0 \"box.scene\" 0.0 0.5 0.0\n"
            "0:01.000 param 6 1 0xFF000000\n"
            "0:01.400 param 6 1 0xFF000066\n"
            "0:01.400 show 1 0\n"
            // The second ramp comes below a later line: its records wait for it, and go in
            // by time among the first's still due.
            "0:00.000 param 5 3 0\n"
            "0:00.004 param 5 3 4\n"
            "0:00.008 param 5 3 8\n"
            "0:00.010 param 5 3 10\n"
            "0:01.800 param 6 1 0xFF0000CC\n"
            "0:02.000 param 6 1 0xFF0000FF\n");
}

TEST(ScriptText, IntegersWithTheHighByteSetDecompileAsHex) {
  // -16777216 has the bits 0xFF000000 and -1 has 0xFFFFFFFF, so both come out as hex. The high
  // byte of 0xFFAA00 is zero, so it comes out as decimal, whichever way the source wrote it.
  const Bytes compiled = Compile(
      "0 effect \"Fade\" 0 0 0 -16777216 1 3000\n"
      "0 param 0 2 -1\n"
      "0 param 0 2 0xFFAA00\n");
  const std::string decompiled = DecompileScript(compiled, CommandRegistry::Instance());
  EXPECT_EQ(decompiled,
            "0:00.000 effect \"Fade\" 0 0 0 0xFF000000 1 3000\n"
            "0:00.000 param 0 2 0xFFFFFFFF\n"
            "0:00.000 param 0 2 16755200\n");
  EXPECT_EQ(Compile(decompiled), compiled);
}

TEST(ScriptText, AnyFileDecompilesToTheSameBytes) {
  // A NaN is unequal even to itself, so only a comparison of bytes can show that its low bits,
  // 0x1234, survive the text form.
  const float nan = std::bit_cast<float>(0x7FC01234u);
  // Damaged files must come back unchanged too: one byte is too few for a length, a length of 0
  // leaves no room for a type, and the record that declares 9 bytes holds 2.
  const Bytes cases[] = {
      {},
      {0x01},
      {0x00, 0x00, 0x00, 0x00},
      {0x09, 0x00, 0x00, 0x00, 0x02, 0x00},  // runs past the end
      Compile("-35791:23.648 2 real:0x7f800000 real:-0.0 1e-45 \"\\\\\\x7f\\xff\""),
      Compile("0 raw 05 ff0102"),
      [&] {
        ScriptWriter script;
        script.Record(3, 7, ParamWriter().Real(nan).Real(3.4028235e38f).Real(0.1f).bytes());
        return script.bytes();
      }(),
  };
  for (const Bytes& script : cases) {
    const std::string text = DecompileScript(script, CommandRegistry::Instance());
    EXPECT_EQ(Compile(text), script) << text;
  }
}

TEST(ScriptText, MistakesNameTheFileAndLine) {
  struct Case {
    std::string source;
    std::string message;
  };
  // Several cases sit just past a limit: 35791:23.648 is 2147483648 ms, one more than a signed
  // 32-bit time holds, and 4294967296 is 2^32. A text has at most 253 bytes because its length is
  // its tag byte, and 0xFE and 0xFF are the tags of reals and integers.
  const Case cases[] = {
      {"0 music\n\n1:0 show", "show.txt:3: '1:0' is not a start time"},
      {"0 fade 1", "show.txt:1: unknown command 'fade'"},
      {"0 effekt \"Fade\"", "show.txt:1: unknown command 'effekt' (did you mean 'effect'?)"},
      {"@1.1 show 1 0", "show.txt:1: '@1.1' is in bars and beats: put a tempo line above it"},
      {"tempo 120\n@0.1 show 1 0", "show.txt:2: '@0.1' is not a time in bars and beats"},
      {"tempo 120\n@2.5 show 1 0", "show.txt:2: '@2.5': a bar has 4 beats"},
      {"tempo 0", "show.txt:1: a tempo is from 1 to 1000 beats per minute"},
      {"0 ramp 1 2 0 1", "show.txt:1: a ramp is START ramp LAYER SETTING FROM TO END [STEP_MS]"},
      {"9 ramp 1 2 0 1 8", "show.txt:1: a ramp ends before it starts"},
      {"0 ramp 8 2 0 1 8", "show.txt:1: a ramp's layer is 0 to 7"},
      {"0 effect \"Fade\" 0 2 0 0 0 100\n0 ramp 2 1 0 1 8",
       "show.txt:2: Fade on layer 2 has no setting 1 to ramp"},
      {"0 256", "show.txt:1: unknown command '256'"},
      {"x music", "show.txt:1: 'x' is not a start time"},
      {"1:60.000 music", "show.txt:1: '1:60.000' is not a start time"},
      {"35791:23.648 music", "beyond the 32-bit range"},
      {"0", "show.txt:1: a record needs a start time and a command"},
      {"0 effect Fade", "show.txt:1: 'Fade' is not a parameter (texts go in double quotes)"},
      {"0 effect \"Fade", "show.txt:1: a text is not closed with \""},
      {"0 effect \"a\\q\"", "unknown escape \\q"},
      {"0 effect \"a\"b", "a blank must follow a closing \""},
      {"0 effect int:\"a\"", "'int:' cannot type a text"},
      {"0 show 4294967296", "'4294967296' is not a 32-bit integer"},
      {"0 show 0x123456789", "is not a 32-bit integer"},
      {"0 show 1e50", "'1e50' is not a 32-bit real"},
      {"0 show \"" + std::string(254, 'a') + "\"", "at most 253 bytes, this one has 254"},
      {"0 raw", "raw needs at least the type byte"},
      {"bytes 0g", "'0g' is not a run of hex digit pairs"},
      {"bytes 012", "'012' is not a run of hex digit pairs"},
  };
  for (const Case& c : cases) {
    try {
      Compile(c.source);
      ADD_FAILURE() << c.source;
    } catch (const std::runtime_error& error) {
      // Looked for as a part of the whole message, since some cases give only its telling words.
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos)
          << error.what() << " / " << c.message;
    }
  }
}

TEST(ScriptText, StartTimes) {
  struct Case {
    std::string text;
    std::int32_t milliseconds;
  };
  // Digits after the point are a decimal fraction: .5 is 500 ms, while .007 is 7. The minus sign
  // covers the whole time, even with 0 minutes. The smallest value is written as a subtraction
  // because 2147483648 does not fit an int literal.
  const Case cases[] = {{"0", 0},
                        {"-5", -5},
                        {"1:02.5", 62500},
                        {"0:00.007", 7},
                        {"10:00", 600000},
                        {"-0:01.000", -1000},
                        {"2147483647", 2147483647},
                        {"-35791:23.648", -2147483647 - 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(ParseStartTime(c.text), c.milliseconds) << c.text;
    // Only the value has to survive, not the spelling: -5 is formatted as -0:00.005.
    EXPECT_EQ(ParseStartTime(FormatStartTime(c.milliseconds)), c.milliseconds);
  }
  EXPECT_EQ(FormatStartTime(62500), "1:02.500");
  EXPECT_EQ(FormatStartTime(-5), "-0:00.005");
}

TEST(ScriptListing, JsonShowsEveryRecordAsTheLoaderSeesIt) {
  ScriptWriter script;
  // The length counts what follows the length field: 5 bytes of type and start, 3 of text, 5 of
  // integer and 5 of real make 18, so the next record is at 4 + 18 = 22. The lone byte 0xE9 is not
  // valid UTF-8 and appears in the JSON as the replacement character.
  script.Record(2, -1, ParamWriter().Text("F\xe9").Integer(3).Real(2.5f).bytes());
  // The real lacks its 4 bytes, so it is listed as cut off with default values, and the 0x00
  // behind its tag is then read as an empty text.
  script.Record(0, 9, Bytes{0xFE, 0x00});
  script.Verbatim(Bytes{0x02, 0x00, 0x00});
  const auto records = ListScript(script.bytes(), CommandRegistry::Instance());
  EXPECT_EQ(ScriptListingJson(records),
            "{\"records\": ["
            "{\"offset\": 0, \"length\": 18, \"accepted\": true, \"reason\": \"\", \"type\": 2, "
            "\"start\": -1, \"params\": ["
            "{\"kind\": \"text\", \"text\": \"F\xef\xbf\xbd\", \"integer\": 0, \"real\": 0.0, "
            "\"cutOff\": false}, "
            "{\"kind\": \"integer\", \"text\": \"\", \"integer\": 3, \"real\": 3.0, "
            "\"cutOff\": false}, "
            "{\"kind\": \"real\", \"text\": \"\", \"integer\": 2, \"real\": 2.5, "
            "\"cutOff\": false}]}, "
            "{\"offset\": 22, \"length\": 7, \"accepted\": false, "
            "\"reason\": \"no command is registered for type 0\", \"type\": 0, \"start\": 9, "
            "\"params\": [{\"kind\": \"text\", \"text\": \"\", \"integer\": 0, \"real\": 0.0, "
            "\"cutOff\": true}, "
            "{\"kind\": \"text\", \"text\": \"\", \"integer\": 0, \"real\": 0.0, "
            "\"cutOff\": false}]}, "
            "{\"offset\": 33, \"length\": null, \"accepted\": false, "
            "\"reason\": \"only 3 bytes left, too few for a record length\", \"type\": null, "
            "\"start\": null, \"params\": []}]}\n");

  const std::string text = ScriptListingText("demo.script", records);
  EXPECT_NE(text.find("demo.script: 3 records, 1 accepted\n"
                      "offset 0, length 18: type 2 (effect) at -0:00.001, accepted\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("    0 cut off  text \"\"  integer 0  real 0.0\n"), std::string::npos)
      << text;
}

}  // namespace
