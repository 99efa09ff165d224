// demotool list and extract as a user runs them.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "archive/crc32.h"
#include "support/fixtures.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "tools/common/file_io.h"

namespace {

// Runs the built demotool on fixture archives, on archives cut short here and on the built show,
// and checks listings, extracted bytes, messages and exit status. Tests go through one helper that
// puts the program's path before the arguments and returns the status with both streams; the test
// that changes SDL's environment calls RunProcess itself, because env has to come first. Tests
// that need fixture archives begin with the skip macro, before they ask for a fixture's path.
ProcessResult Demotool(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), BuiltProgram("demotool"));
  return RunProcess(arguments);
}

// The name as its owner wrote it, and beside it every stored byte.
TEST(DemotoolList, JsonKeepsEveryNameByte) {
  SKIP_WITHOUT_FIXTURES();
  const auto result = Demotool({"list", "--json", FixturePath("Rar2.rar")});
  ASSERT_EQ(result.exitStatus, 0) << result.errors;
  // The whole text is compared, so field order, spacing and entry order are fixed. An offset is
  // that of the packed data, not of the header: jpg\test.jpg starts at 18527 and takes 38952
  // bytes, which ends at 57479, where the next header begins. Four backslashes in this source are
  // two in the JSON and one in the name.
  EXPECT_EQ(result.output,
            "{\"scrambled\": false, \"entries\": ["
            "{\"name\": \"\xd1\x82\xd0\xb5\xd1\x81\xd1\x82.txt\", "
            "\"nameHex\": \"3f3f3f3f2e74787400045542354142c002\", \"offset\": 57528, "
            "\"packedSize\": 2706, \"unpackedSize\": 15498, \"stored\": false}, "
            "{\"name\": \"exe\\\\test.exe\", \"nameHex\": \"6578655c746573742e657865\", "
            "\"offset\": 134, \"packedSize\": 18349, \"unpackedSize\": 45056, \"stored\": false}, "
            "{\"name\": \"jpg\\\\test.jpg\", \"nameHex\": \"6a70675c746573742e6a7067\", "
            "\"offset\": 18527, \"packedSize\": 38952, \"unpackedSize\": 40372, "
            "\"stored\": false}]}\n");
}

TEST(DemotoolList, TableNamesEveryEntry) {
  SKIP_WITHOUT_FIXTURES();
  const auto result = Demotool({"list", FixturePath("rar202-comment-nopsw.rar")});
  ASSERT_EQ(result.exitStatus, 0) << result.errors;
  // The spaces are part of the searched text, so a change of column width fails here.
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

  // Without -o the entry goes to standard output. The hex is the full nameHex that the JSON
  // listing gives for this entry, so what the listing prints can be handed back to extract.
  result = Demotool(
      {"extract", FixturePath("Rar2.rar"), "--name-hex", "3f3f3f3f2e74787400045542354142c002"});
  ASSERT_EQ(result.exitStatus, 0) << result.errors;
  // The output is binary held in a string; its size is passed along, so zero bytes inside do not
  // end it early.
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
  // The messages are parts to be found in standard error, not all of it. The second case differs
  // from the stored name jpg\test.jpg in letter case alone, so names must match exactly; in the
  // third, g is not a hex digit.
  const Case cases[] = {
      {{"list", solid}, solid + ": a multi-volume, locked or solid archive"},
      {{"extract", FixturePath("Rar2.rar"), "JPG\\TEST.JPG"},
       FixturePath("Rar2.rar") + ": no entry \"JPG\\TEST.JPG\""},
      {{"extract", FixturePath("Rar2.rar"), "--name-hex", "3g"}, "hex digits"},
      {{"frobnicate"}, "demotool: unknown command 'frobnicate'\nTry 'demotool --help'.\n"},
  };
  for (const auto& c : cases) {
    const auto result = Demotool(c.arguments);
    EXPECT_EQ(result.exitStatus, 1) << c.message;
    EXPECT_NE(result.errors.find(c.message), std::string::npos) << result.errors;
  }
}

// A file too short for the marker and main header is no archive, whatever command reads it; an
// archive cut inside an entry's header lists what is left and says what was lost, with 1.
TEST(Demotool, CutArchivesAreNotReportedAsWhole) {
  SKIP_WITHOUT_FIXTURES();
  const TempDir folder;
  const std::vector<std::uint8_t> marker = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x00};
  // An empty file, a marker broken off after three bytes, and a whole marker with no header behind
  // it.
  for (const std::size_t size : {0u, 3u, 7u}) {
    const std::string path = folder.Write("short" + std::to_string(size) + ".dat",
                                          {marker.begin(), marker.begin() + size});
    for (const std::vector<std::string>& command : std::vector<std::vector<std::string>>{
             {"list", path}, {"test", path}, {"extract", path, "-d", folder.path() + "/out"}}) {
      SCOPED_TRACE(command[0] + " " + path);
      const auto result = Demotool(command);
      EXPECT_EQ(result.exitStatus, 1);
      EXPECT_EQ(result.output, "");
      EXPECT_EQ(result.errors, "demotool " + command[0] + ": " + path + ": not an archive\n");
    }
  }
  // The extract runs above name this folder as their destination; it must not be made before the
  // file is known to be an archive.
  EXPECT_FALSE(std::filesystem::exists(folder.path() + "/out"));

  // Rar2.rar's last entry's header starts at 57479: cut inside it, then inside its name.
  const auto whole = ReadWholeFile(FixturePath("Rar2.rar"));
  // The header is 49 bytes long, from 57479 to the data at 57528, and its last 17 bytes are the
  // name, which therefore starts at byte 32. Cutting at 20 falls in the fields before it, cutting
  // at 34 two bytes into it.
  for (const std::size_t size : {57479u + 20u, 57479u + 34u}) {
    const std::string path = folder.Write("cut.rar", {whole.begin(), whole.begin() + size});
    const std::string lost =
        path +
        ": cut short in the header of an entry at offset 57479: that entry is lost, and "
        "any after it\n";
    const auto list = Demotool({"list", path});
    EXPECT_EQ(list.exitStatus, 1);
    // The fixture has three entries. The two whole ones are still listed on standard output while
    // the loss goes to standard error.
    EXPECT_NE(list.output.find("2 entries"), std::string::npos) << list.output;
    EXPECT_EQ(list.errors, "demotool list: " + lost);
    const auto test = Demotool({"test", path});
    EXPECT_EQ(test.exitStatus, 1);
    EXPECT_EQ(test.output, "exe\\test.exe: OK\njpg\\test.jpg: OK\n");
    EXPECT_EQ(test.errors, "demotool test: " + lost);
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
  // Taken by copy, since the environment settings are inserted in front. The trace is set before
  // that, while the first two words still name the command.
  for (std::vector<std::string> arguments : cases) {
    SCOPED_TRACE(arguments[0] + " " + arguments[1]);
    // Setting the variables through env limits them to the child, so other tests in this process
    // are not affected.
    arguments.insert(arguments.begin(), {"env", "SDL_VIDEODRIVER=none-such",
                                         "SDL_AUDIODRIVER=none-such", BuiltProgram("demotool")});
    const ProcessResult result = RunProcess(arguments);
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.errors, "");
    EXPECT_NE(result.output, "");
  }
}

TEST(Demotool, HelpForTheToolAndEveryCommand) {
  const auto overview = Demotool({"--help"});
  ASSERT_EQ(overview.exitStatus, 0);
  // Command names are taken from the help text itself, so a newly listed command is tested without
  // a change here. If the heading is absent, substr throws and the test fails.
  std::istringstream lines(overview.output.substr(overview.output.find("Commands:")));
  std::vector<std::string> commands;
  for (std::string line; std::getline(lines, line) && line != "";) {
    // The name runs from column 2 to the next space: in "  list  ..." that space is at 6, so 6 - 2
    // = 4 characters are taken.
    if (line.starts_with("  ")) commands.push_back(line.substr(2, line.find(' ', 2) - 2));
  }
  // Guards the loop below, which would pass without checking anything if no names had been found.
  EXPECT_GE(commands.size(), 2u);
  for (const auto& command : commands) {
    const auto help = Demotool({command, "--help"});
    EXPECT_EQ(help.exitStatus, 0) << command;
    EXPECT_NE(help.output.find("usage: demotool " + command), std::string::npos) << help.output;
  }
}

}  // namespace
