// demotool check: what the player will do with a show, and each problem it would meet, from a
// show folder or a built archive.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/process.h"
#include "support/show_folder.h"
#include "support/temp_dir.h"
#include "support/test_files.h"
#include "tools/script_text/script_compiler.h"

namespace {

ProcessResult Demotool(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), BuiltProgram("demotool"));
  return RunProcess(arguments);
}

TEST(DemotoolCheck, ListsRecordsByNameWithTheirTimesAndTheLength) {
  const TempDir dir;
  WriteShowText(dir.path(), "timeline.txt",
                "0     effect  \"Fade\" 0 0 0 0xFF000000 1 3000\n"
                "1000  effect  \"ThickGrid\" 1000 1 0 4000\n"
                "1500  show    1 0\n"
                "2000  show    1 1\n");
  const ProcessResult folder = Demotool({"check", dir.path()});
  EXPECT_EQ(folder.exitStatus, 0) << folder.errors;
  EXPECT_EQ(folder.output,
            "0:00.000  effect Fade origin 0, layer 0, target 0, colour 0xFF000000, reverse 1, "
            "duration 3000; runs 0:00.000 to 0:03.000\n"
            "0:01.000  effect ThickGrid origin 1000, layer 1, target 0, duration 4000; runs "
            "0:01.000 to 0:05.000\n"
            "0:01.500  show layer 1, visible 0\n"
            "0:02.000  show layer 1, visible 1\n"
            "length: 0:05.000\n");
  EXPECT_EQ(folder.errors, "");

  ASSERT_EQ(Demotool({"build", dir.path(), "-o", dir.path() + "/built/demo.dat"}).exitStatus, 0);
  for (const std::string built : {"/built", "/built/demo.dat"}) {
    const ProcessResult archive = Demotool({"check", dir.path() + built});
    EXPECT_EQ(archive.exitStatus, 0) << archive.errors;
    EXPECT_EQ(archive.output, folder.output) << built;
  }
}

TEST(DemotoolCheck, NamesEveryProblemOfASmallBrokenShow) {
  const struct {
    std::string timeline;
    int status;
    std::string problem;
  } cases[] = {
      {"0 effect \"Scrol\" 0 3 0 \"credits.txt\" 80 0\n", 1,
       "timeline.txt:1: error: unknown effect \"Scrol\" (did you mean \"Scroll\"?): the player's "
       "load fails with \"Unsupported effect\""},
      {"0 effect \"Scene\" 0 2 0 \"missing.scene\" 0.0 0.5 0.0\n", 1,
       "timeline.txt:1: error: the scene file \"missing.scene\" is not in the archive"},
      {"0 effect \"Image\" 0 1 0 \"blue.bmp\" 1000\n", 0,
       "timeline.txt:1: warning: the picture \"blue.bmp\" is not in the texture list"},
      {"0 effect \"Scroll\" 0 3 0 \"thanks.txt\" 80 0\n", 0,
       "timeline.txt:1: warning: the text \"thanks.txt\" is not in the archive: the page is empty"},
      {"0 music 0 \"song.ogg\"\n", 0, "/song.ogg does not exist; the show runs silent"},
      {"0 music 0 \"credits.txt\"\n", 0, "credits.txt is packed into the archive"},
      {"0 effect \"Fade\" 0 0 2 0xFF000000 0 1000\n", 0,
       "timeline.txt:1: warning: Fade draws into target 2, which is not made at 0:00.000"},
      {"0 target-create 1 64 64\n100 target-release 1\n200 effect \"Fade\" 200 0 1 0 0 1000\n", 0,
       "timeline.txt:3: warning: Fade draws into target 1, which is not made at 0:00.200"},
      {"0 effect \"ThickGrid\" 0 5 0 8000\n1000 show 5 0\n", 1,
       "error: layer 5: hidden for good at 0:01.000 while its ThickGrid has not ended"},
      {"0 param 4 1 0\n", 0, "timeline.txt:1: warning: param for layer 4, which holds no effect"},
      {"0 effect \"Fade\" 0 0 0 0 0 1000\n0 param 0 1 0\n", 0,
       "timeline.txt:2: warning: Fade has no setting 1: the param command is ignored"},
      {"500 show 1 1\n0 effect \"Fade\" 0 0 0 0 0 1000\n", 0,
       "timeline.txt:2: warning: starts at 0:00.000, before a record above it: it runs at "
       "0:00.500"},
      {"0 0 \"type zero\"\n", 0, "timeline.txt:1: warning: skipped by the player: no command is"},
  };
  for (const auto& c : cases) {
    const TempDir dir;
    WriteSmallShow(dir.path());
    WriteShowText(dir.path(), "timeline.txt", c.timeline);
    const ProcessResult result = Demotool({"check", dir.path()});
    EXPECT_EQ(result.exitStatus, c.status) << c.timeline << result.errors;
    EXPECT_NE(result.errors.find(c.problem), std::string::npos) << c.timeline << result.errors;
    // The build says the same, and the archive stands.
    const ProcessResult built = Demotool({"build", dir.path(), "-o", dir.path() + "/out/demo.dat"});
    EXPECT_EQ(built.exitStatus, 0) << c.timeline << built.errors;
    EXPECT_NE(built.errors.find(c.problem), std::string::npos) << c.timeline << built.errors;
  }
}

// Packed bombs: archives of a few hundred KB whose script or text holds millions of things. The
// check walks them within a bounded address space and names the file, the count and the limit.
TEST(DemotoolCheck, AShowPastItsBudgetIsAnErrorWithTheCountAndTheLimit) {
  const std::vector<std::uint8_t> scroll =
      CompileScript("0 effect \"Scroll\" 0 0 0 \"credits.txt\" 400 0\n", "demo.txt");
  const struct {
    std::string what;
    std::vector<FileBlock> entries;
    std::string problem;
  } cases[] = {
      {"a script of 2 000 000 Fade records",
       {PackedFile(
           "demo.script",
           Repeated(CompileScript("0 effect \"Fade\" 0 0 0 0 0 1000\n", "demo.txt"), 2'000'000))},
       "error: demo.script: 2000000 records, more than the 1000000 a show may hold: the "
       "player's load fails with \"Damaged data\"\n"},
      {"a text of 20 000 000 lines",
       {StoredFile("demo.script", scroll),
        PackedFile("credits.txt", Repeated(Text("a\n"), 20'000'000))},
       "error: record 1: \"credits.txt\": 20000000 lines of scrolling text, more than the "
       "1000000 a show may hold: the player's load fails with \"Damaged data\"\n"},
      {"a text of 300 MiB",
       {StoredFile("demo.script", scroll),
        PackedFile("credits.txt", Repeated(Text("Thanks to everyone\n"), (300 << 20) / 19))},
       "error: record 1: \"credits.txt\": 314572797 bytes of files for effects, more than the "
       "268435456 a show may hold"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const TempDir dir;
    ArchiveWriter writer(false);
    for (const FileBlock& entry : c.entries) writer.Add(entry);
    dir.Write("demo.dat", writer.Bytes());
    const ProcessResult result =
        RunProcess({"prlimit", "--as=" + std::to_string(1LL << 30), "--", BuiltProgram("demotool"),
                    "check", dir.path() + "/demo.dat"});
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_NE(result.errors.find(dir.path() + "/demo.dat: " + c.problem), std::string::npos)
        << result.errors;
  }
}

TEST(DemotoolCheck, AHiddenLayerMeansTheShowNeverEnds) {
  const TempDir dir;
  WriteShowText(dir.path(), "timeline.txt", "0 show 2 0\n0 effect \"Scanlines\" 0 2 0 1000\n");
  const ProcessResult result = Demotool({"check", dir.path()});
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_NE(result.output.find("length: never ends\n"), std::string::npos) << result.output;
}

}  // namespace
