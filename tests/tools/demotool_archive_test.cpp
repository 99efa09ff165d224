// demotool list and extract as a user runs them.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "archive/crc32.h"
#include "support/fixtures.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "tools/common/file_io.h"

namespace {

// Takes its list by value, so putting the program's path in front leaves the caller's arguments
// alone. The tests pass only what a user would type after the program's name and look at the exit
// status, output and errors of the finished run.
ProcessResult Demotool(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), BuiltProgram("demotool"));
  return RunProcess(arguments);
}

TEST(DemotoolList, JsonKeepsEveryNameByte) {
  SKIP_WITHOUT_FIXTURES();
  const auto result = Demotool({"list", "--json", FixturePath("Rar2.rar")});
  ASSERT_EQ(result.exitStatus, 0) << result.errors;
  EXPECT_EQ(result.output,
            "{\"scrambled\": false, \"entries\": ["
            "{\"name\": \"????.txt\\u0000\\u0004UB5AB\xc3\x80\\u0002\", \"offset\": 57528, "
            "\"packedSize\": 2706, \"unpackedSize\": 15498, \"stored\": false}, "
            "{\"name\": \"exe\\\\test.exe\", \"offset\": 134, \"packedSize\": 18349, "
            "\"unpackedSize\": 45056, \"stored\": false}, "
            "{\"name\": \"jpg\\\\test.jpg\", \"offset\": 18527, \"packedSize\": 38952, "
            "\"unpackedSize\": 40372, \"stored\": false}]}\n");
}

TEST(DemotoolList, TableNamesEveryEntry) {
  SKIP_WITHOUT_FIXTURES();
  const auto result = Demotool({"list", FixturePath("rar202-comment-nopsw.rar")});
  ASSERT_EQ(result.exitStatus, 0) << result.errors;
  // The blanks are part of the match, so a change of column width fails here, while the heading
  // and the other rows are left free.
  EXPECT_NE(result.output.find("FILE1.TXT        124          7          7  stored"),
            std::string::npos)
      << result.output;
}

TEST(DemotoolExtract, ToFileAndByHexName) {
  SKIP_WITHOUT_FIXTURES();
  const TempDir folder;
  const std::string out = folder.path() + "/test.jpg";
  auto result = Demotool({"extract", FixturePath("Rar2.rar"), "jpg\\test.jpg", "-o", out});
  ASSERT_EQ(result.exitStatus, 0) << result.errors;
  const auto bytes = ReadWholeFile(out);
  EXPECT_EQ(Crc32(bytes.data(), bytes.size()), 0x088814e3u);

  result = Demotool(
      {"extract", FixturePath("Rar2.rar"), "--name-hex", "3f3f3f3f2e74787400045542354142c002"});
  ASSERT_EQ(result.exitStatus, 0) << result.errors;
  EXPECT_EQ(
      Crc32(reinterpret_cast<const std::uint8_t*>(result.output.data()), result.output.size()),
      0x9bd160fau);
}

TEST(Demotool, FailuresSayWhatAndExitOne) {
  SKIP_WITHOUT_FIXTURES();
  const std::string solid = FixturePath("rar3-solid.rar");
  struct Case {
    std::vector<std::string> arguments;
    std::string message;
  };
  // The solid archive already fails when it is listed properly, so the --jsn case also shows that
  // the bad option is still reported by name. JPG\TEST.JPG differs from an existing entry only in
  // case and must not be found.
  const Case cases[] = {
      {{"list", solid}, "File " + solid + " is corrupt"},
      {{"list", "/nonexistent/demo.dat"}, "Cannot open file /nonexistent/demo.dat"},
      {{"extract", FixturePath("Rar2.rar"), "JPG\\TEST.JPG"}, "no entry \"JPG\\TEST.JPG\" in"},
      {{"extract", FixturePath("Rar2.rar"), "--name-hex", "3g"}, "hex digits"},
      {{"list", "--jsn", solid}, "unknown option --jsn"},
      {{"frobnicate"}, "unknown command 'frobnicate'"},
  };
  for (const auto& c : cases) {
    const auto result = Demotool(c.arguments);
    EXPECT_EQ(result.exitStatus, 1) << c.message;
    EXPECT_NE(result.errors.find(c.message), std::string::npos) << result.errors;
  }
}

// Reading commands need neither a screen nor a sound device: with SDL given drivers that do
// not exist, a command that started either would fail or complain.
TEST(Demotool, ReadingCommandsStartNoVideoOrSound) {
  const std::string show = std::string(DEMO_BINARY_DIR) + "/show/demo.dat";
  const std::vector<std::vector<std::string>> cases = {
      {"list", show},
      {"scene", "dump", show + ":hall.scene"},
      {"scene", "dump", "--json", show + ":hall.scene"},
      {"script", "dump", show},
      {"script", "decompile", show},
      {"textures", "dump", show},
  };
  // Each list is copied because the env prefix is inserted into it; the trace is taken first,
  // while the first two words are still demotool's own.
  for (std::vector<std::string> arguments : cases) {
    SCOPED_TRACE(arguments[0] + " " + arguments[1]);
    arguments.insert(arguments.begin(), {"env", "SDL_VIDEODRIVER=none-such",
                                         "SDL_AUDIODRIVER=none-such", BuiltProgram("demotool")});
    const ProcessResult result = RunProcess(arguments);
    EXPECT_EQ(result.exitStatus, 0);
    // A command could complain about a driver and still exit with 0, so the error stream must be
    // empty as well.
    EXPECT_EQ(result.errors, "");
    EXPECT_NE(result.output, "");
  }
}

TEST(Demotool, HelpForTheToolAndEveryCommand) {
  const auto overview = Demotool({"--help"});
  ASSERT_EQ(overview.exitStatus, 0);
  // If the heading is missing, find gives npos and substr throws std::out_of_range, which ends the
  // test as a failure.
  std::istringstream lines(overview.output.substr(overview.output.find("Commands:")));
  std::vector<std::string> commands;
  // Reads up to the first blank line. The heading is not indented and so is passed over; in "
  // list  ..." the next blank is at 6, and 6 - 2 gives the four letters of the name.
  for (std::string line; std::getline(lines, line) && line != "";) {
    if (line.starts_with("  ")) commands.push_back(line.substr(2, line.find(' ', 2) - 2));
  }
  // Without this a changed help layout could leave the list empty, and the loop below would pass
  // without checking anything.
  EXPECT_GE(commands.size(), 2u);
  for (const auto& command : commands) {
    const auto help = Demotool({command, "--help"});
    EXPECT_EQ(help.exitStatus, 0) << command;
    EXPECT_NE(help.output.find("usage: demotool " + command), std::string::npos) << help.output;
  }
}

}  // namespace
