// demotool check: what the player will do with a show, and each problem it would meet, from a
// show folder or a built archive.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/show_folder.h"
#include "support/temp_dir.h"
#include "support/test_files.h"
#include "tools/common/file_io.h"
#include "tools/script_text/script_compiler.h"

namespace {

// Runs demotool check on show folders and built archives and compares its two streams: the listing
// on standard output, and errors and warnings on standard error. Most tests write a short
// timeline, run the program and look for one message; where a build follows, its output is checked
// or compared too. Two tests also hold the program to memory limits, one through a bounded address
// space and one through the peak recorded for child processes. Exit status 1 goes with errors,
// while a show that has only warnings gives 0.
ProcessResult Demotool(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), BuiltProgram("demotool"));
  return RunProcess(arguments);
}

TEST(DemotoolCheck, ListsRecordsByNameWithTheirTimesAndTheLength) {
  const TempDir dir;
  // ThickGrid starts at its origin 1000 and lasts 4000 ms, so it ends at 5000, later than Fade at
  // 3000, and sets the length of 0:05.000. Its layer is hidden at 1500 but shown again at 2000, so
  // this is no problem to report.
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
  // A sound show leaves standard error empty, warnings included.
  EXPECT_EQ(folder.errors, "");

  ASSERT_EQ(Demotool({"build", dir.path(), "-o", dir.path() + "/built/demo.dat"}).exitStatus, 0);
  // The folder holding the archive and the archive itself are both accepted, and the compiled form
  // has to list exactly as the text did.
  for (const std::string built : {"/built", "/built/demo.dat"}) {
    const ProcessResult archive = Demotool({"check", dir.path() + built});
    EXPECT_EQ(archive.exitStatus, 0) << archive.errors;
    EXPECT_EQ(archive.output, folder.output) << built;
  }
}

TEST(DemotoolCheck, NamesEveryProblemOfASmallBrokenShow) {
  // Records run in file order, which several cases rest on. After a record at 500, one written for
  // 0 runs at 500. After a record at 3000, a Fade with origin 0 and 2500 ms has ended before it
  // runs, so it never draws.
  const struct {
    std::string timeline;
    int status;
    std::string problem;
    // Empty by default, so only a case that needs another file names one.
    std::string file = {}, text = {};  // one more file of the folder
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
      {"0 target-create 1 64 64\n0 effect \"ThickGrid\" 0 2 1 5000\n1000 target-release 1\n", 0,
       "timeline.txt:3: warning: ThickGrid on layer 2 draws into target 1, released at 0:01.000: "
       "from then on it draws where the effect drawn before it left the device"},
      {"0 effect \"ThickGrid\" 0 7 0 5000\n0 effect \"Scene\" 0 6 0 \"box.scene\" 0.0 0.5 0.0\n"
       "0 param 6 1 0xFF102030\n",
       0,
       "timeline.txt:3: warning: the Scene on layer 6 clears target 0 with 0xFF102030, which does "
       "not show: ThickGrid on layer 7 draws into it first in each frame (until 0:05.000) and "
       "clears it black"},
      {"0 effect \"Scene\" 0 6 0 \"odd.scene\" 0.0 0.5 0.0\n", 0,
       "timeline.txt:1: warning: the scene \"odd.scene\" draws with texture number 5, which the "
       "texture list does not number",
       "odd.scene.json",
       R"({"duration": 1, "materials": [{"name": "m", "texture": 5}],
           "objects": [{"type": "mesh", "mesh": {"obj": "models/tri.obj"}, "material": "m"}]})"},
      {"3000 show 1 1\n0 effect \"Fade\" 0 0 0 0 0 2500\n", 0,
       "timeline.txt:2: warning: never draws: its time, from its origin 0:00.000 for 2500 ms, has "
       "ended at 0:02.500, before 0:03.000 when it runs"},
  };
  for (const auto& c : cases) {
    const TempDir dir;
    WriteSmallShow(dir.path());
    // Replaces the timeline of the small show and keeps its other files, so names such as
    // box.scene and credits.txt in the cases are found and the missing ones are missing on
    // purpose.
    WriteShowText(dir.path(), "timeline.txt", c.timeline);
    if (!c.file.empty()) WriteShowText(dir.path(), c.file, c.text);
    const ProcessResult result = Demotool({"check", dir.path()});
    EXPECT_EQ(result.exitStatus, c.status) << c.timeline << result.errors;
    EXPECT_NE(result.errors.find(c.problem), std::string::npos) << c.timeline << result.errors;
    // The build says the same, and the archive stands.
    const ProcessResult built = Demotool({"build", dir.path(), "-o", dir.path() + "/out/demo.dat"});
    // The build succeeds even where check returns 1: it repeats the problem as a message but still
    // writes the archive.
    EXPECT_EQ(built.exitStatus, 0) << c.timeline << built.errors;
    EXPECT_NE(built.errors.find(c.problem), std::string::npos) << c.timeline << built.errors;
  }
}

// Packed bombs: archives of a few hundred KB whose script or text holds millions of things. The
// check walks them within a bounded address space and names the file, the count and the limit.
TEST(DemotoolCheck, AShowPastItsBudgetIsAnErrorWithTheCountAndTheLimit) {
#if defined(__SANITIZE_ADDRESS__)
  // Under the sanitizer no address-space bound can be asked for, and checking every entry of
  // hundreds of MB decodes past any reasonable wait; the release build holds the bound.
  GTEST_SKIP() << "the bound is the release build's to hold";
#endif
  // One Scroll record that reads credits.txt, shared by the two cases whose bulk lies in the text
  // and not in the script.
  const std::vector<std::uint8_t> scroll =
      CompileScript("0 effect \"Scroll\" 0 0 0 \"credits.txt\" 400 0\n", "demo.txt");
  // Each case crosses one limit in particular. 20 000 000 lines of 2 bytes are 40 MB, under the
  // 268435456 bytes (256 MiB) allowed, so the line count is what fails. The 19-byte line fits
  // 16556463 times into 300 MiB, which gives the 314572797 bytes in the message; it has too many
  // lines as well, but the byte limit is the one reported.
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
    // The limit is 1 GiB of address space, set by prlimit for the program it starts; the -- ends
    // prlimit's own options. A check that expanded everything into memory would fail to allocate
    // and could not give the expected message.
    const ProcessResult result =
        RunProcess({"prlimit", "--as=" + std::to_string(1LL << 30), "--", BuiltProgram("demotool"),
                    "check", dir.path() + "/demo.dat"});
    // Status 1 together with the message tells an orderly refusal from a crash for want of memory.
    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_NE(result.errors.find(dir.path() + "/demo.dat: " + c.problem), std::string::npos)
        << result.errors;
  }
}

// The listing: bar and beat beside each time, a ramp as one line, a Scroll's end from its page
// as the player lays it out, and a Scene whose file is missing said never to run.
TEST(DemotoolCheck, ListsBeatsRampsAndTheEndsOfScrollsAndMissingScenes) {
  // At 120 beats a minute a beat is 500 ms and a bar of four is 2000 ms, so @1.1 is 0, @1.2 is
  // 500, @2.1 is 2000 and @3.1 is 4000.
  const TempDir dir;
  WriteSmallShow(dir.path());
  WriteShowText(dir.path(), "timeline.txt",
                "tempo 120 0\n"
                "0    effect \"Scroll\" 0 7 0 \"credits.txt\" 80 0\n"
                "@1.1 effect \"Scene\" @1.1 6 0 \"box.scene\" 0.0 0.5 0.0\n"
                "@1.2 ramp   6 1 0xFF000000 0xFF0000FF @2.1 100\n"
                "@3.1 effect \"Scene\" @3.1 5 0 \"missing.scene\" 0.0 0.5 0.0\n");
  const ProcessResult result = Demotool({"check", dir.path()});
  EXPECT_EQ(result.exitStatus, 1) << result.errors;  // the missing scene fails the load
  const std::string& out = result.output;
  // Steps of 100 ms from 500 to 2000, both ends included, make the 16 param records.
  EXPECT_NE(out.find("0:00.500 @1.2  ramp layer 6, Scene clear colour 0xFF000000 to 0xFF0000FF "
                     "until 0:02.000 @2.1 (16 param records)\n"),
            std::string::npos)
      << out;
  // The records a ramp is made of must be folded into its line and not listed one by one as well.
  EXPECT_EQ(out.find("param layer"), std::string::npos) << out;
  EXPECT_NE(out.find("\"missing.scene\", fog end 0.0, flare size 0.5, fog density 0.0; never "
                     "runs, as the show does not load\n"),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("scrolled by"), std::string::npos) << out;
  // Two lines of text: their height and 682 pixels at 80 a second, more than 8.525 s.
  const std::string runs = "credits.txt\", speed 80, unused 0; runs 0:00.000 to ";
  // The exact end depends on the height of the text as laid out, so the test reads it from the
  // listing and checks it against a lower bound.
  const auto at = out.find(runs);
  ASSERT_NE(at, std::string::npos) << out;
  // Eight characters hold a time such as 0:08.525.
  const std::string end = out.substr(at + runs.size(), 8);
  // Comparing as text is enough here: with one digit for the minutes and fixed widths after it,
  // the order of the strings is the order of the times.
  EXPECT_GT(end, "0:08.525") << out;
  // The Scroll is the last to end, so the show's length has to be the same time.
  EXPECT_NE(out.find("length: " + end + "\n"), std::string::npos) << out;
}

// Every entry of a built archive is decoded and held to its CRC-32, as demotool test does.
TEST(DemotoolCheck, ADamagedEntryOfAnArchiveIsAnError) {
  const TempDir dir;
  WriteShowText(dir.path(), "show/timeline.txt", "0 effect \"Fade\" 0 0 0 0 1 3000\n");
  // No record uses this file, so the damage is found only if check decodes entries the show never
  // asks for.
  WriteShowText(dir.path(), "show/notes.txt", "kept as it is, a few words long\n");
  const std::string archive = dir.path() + "/out/demo.dat";
  ASSERT_EQ(Demotool({"build", dir.path() + "/show", "-o", archive, "--level", "1"}).exitStatus, 0);
  // Passing before the change shows that the later failure comes from the altered byte alone.
  EXPECT_EQ(Demotool({"check", archive}).exitStatus, 0);
  auto bytes = ReadWholeFile(archive);
  const std::string marker = "kept as it is";
  // The test relies on these words standing in the archive as plain bytes. It is built without
  // --scramble, and the assertion below stops the test if they are not found, before the end
  // iterator could be dereferenced.
  const auto at = std::search(bytes.begin(), bytes.end(), marker.begin(), marker.end());
  ASSERT_NE(at, bytes.end());
  *at ^= 1;
  // A second file, so the good archive is not touched.
  const std::string damaged = dir.path() + "/out/damaged.dat";
  // The stream is a temporary, destroyed at the end of this statement; that flushes and closes the
  // file before check opens it.
  std::ofstream(damaged, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  const ProcessResult result = Demotool({"check", damaged});
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_NE(result.errors.find("error: \"notes.txt\": damaged entry: wrong checksum"),
            std::string::npos)
      << result.errors;
}

// A timeline of one line of 10 MB costs the build about what its records take, not a token
// object for each of its five million words.
TEST(DemotoolCheck, AOneLineTimelineCostsWhatItsRecordsDo) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's shadow and quarantine are not the program's memory";
#endif
  const TempDir dir;
  // The first 11 characters are a complete start of a param record; the loop adds one more value
  // of two bytes at a time until the line reaches 10 000 000.
  std::string line = "0 param 1 2";
  while (line.size() < 10'000'000) line += " 1";
  WriteShowText(dir.path(), "show/timeline.txt", line + "\n");
  const ProcessResult built =
      Demotool({"build", dir.path() + "/show", "-o", dir.path() + "/out/demo.dat"});
  EXPECT_EQ(built.exitStatus, 0) << built.errors;
  rusage usage{};
  // Counts children that have ended and been waited for, so it must come after the build has
  // returned. The peak is that of the largest single child, not a sum.
  getrusage(RUSAGE_CHILDREN, &usage);
  // Linux gives ru_maxrss in KB, so the bound is 200 MiB, about 20 bytes for each byte of the
  // timeline.
  EXPECT_LT(usage.ru_maxrss, 200 * 1024) << "KB at the peak of the largest program run";
}

TEST(DemotoolCheck, AHiddenLayerMeansTheShowNeverEnds) {
  const TempDir dir;
  // The layer is hidden before the effect is put on it and nothing shows it again, so the order
  // does not help: the effect's 1000 ms never run out.
  WriteShowText(dir.path(), "timeline.txt", "0 show 2 0\n0 effect \"Scanlines\" 0 2 0 1000\n");
  const ProcessResult result = Demotool({"check", dir.path()});
  EXPECT_EQ(result.exitStatus, 1);
  // The listing is still printed in full with its length line, although the status is 1.
  EXPECT_NE(result.output.find("length: never ends\n"), std::string::npos) << result.output;
}

}  // namespace
