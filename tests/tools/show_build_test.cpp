// demotool build: a show folder becomes the archive that the step-by-step commands make of the
// same files, and a mistake names its file and leaves the earlier archive alone.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "support/process.h"
#include "support/show_folder.h"
#include "support/temp_dir.h"
#include "tools/common/file_io.h"

namespace fs = std::filesystem;

namespace {

// Runs demotool build on small show folders and compares the resulting archive, the music beside
// it and the error text with what is expected. Entries unpacks an archive into a map from name to
// bytes, so archives are compared by content and not by how they were packed. The failure tests
// build or plant something first, run the build over it, and then check that it is unchanged.
ProcessResult Demotool(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), BuiltProgram("demotool"));
  return RunProcess(arguments);
}

// ASSERT_EQ needs a function returning void, and on failure it leaves only this helper: the
// calling test is marked failed but runs on.
void ExpectSuccess(const ProcessResult& result) {
  ASSERT_EQ(result.exitStatus, 0) << result.errors;
}

// Every entry of an archive, by name.
std::map<std::string, std::vector<std::uint8_t>> Entries(const std::string& path) {
  std::map<std::string, std::vector<std::uint8_t>> entries;
  const auto archive = Archive::Open(path);
  for (const auto& [name, entry] : archive->directory()) {
    ByteBuffer buffer;
    // A failed load is reported without stopping, so the remaining entries are still read and the
    // comparison that follows can show them all.
    EXPECT_TRUE(archive->Load(name, buffer)) << name;
    entries[name].assign(buffer.data(), buffer.data() + buffer.size());
  }
  return entries;
}

TEST(DemotoolBuild, GivesTheEntriesOfTheStepByStepCommands) {
  const TempDir dir;
  const std::string show = dir.path() + "/show", steps = dir.path() + "/steps";
  // The same show goes through both routes: once by hand into steps, then in a single build.
  WriteSmallShow(show);
  fs::create_directories(steps + "/pictures");
  ExpectSuccess(
      Demotool({"script", "compile", show + "/timeline.txt", "-o", steps + "/demo.script"}));
  ExpectSuccess(
      Demotool({"textures", "compile", show + "/textures.txt", "-o", steps + "/textures.script"}));
  ExpectSuccess(Demotool({"scene", "build", show + "/box.scene.json", "-o", steps + "/box.scene"}));
  // These go in unchanged, while the two lists and the scene description are compiled above.
  // theme.ogg is left out on purpose: the build must put it beside the archive and not into it, or
  // the maps would differ.
  for (const std::string name : {"credits.txt", "pictures/red.bmp", "pictures/green.bmp"}) {
    fs::copy_file(show + "/" + name, steps + "/" + name);
  }
  // With --root, entry names are taken relative to steps, which gives pictures/red.bmp as the
  // build does.
  ExpectSuccess(
      Demotool({"pack", "-o", dir.path() + "/steps.dat", "--scramble", "--root", steps, steps}));

  // Nothing has created the out folder, so the build has to. The level is given here and not to
  // pack above, which does not matter to a comparison of unpacked bytes.
  const ProcessResult built =
      Demotool({"build", show, "-o", dir.path() + "/out/demo.dat", "--level", "5", "--scramble"});
  ExpectSuccess(built);
  EXPECT_EQ(Entries(dir.path() + "/out/demo.dat"), Entries(dir.path() + "/steps.dat"));
  EXPECT_EQ(ReadWholeFile(dir.path() + "/out/theme.ogg"), ReadWholeFile(show + "/theme.ogg"));
}

TEST(DemotoolBuild, LeavesItsOwnOutputsInsideTheFolderOut) {
  // The archive lies directly in the show folder or in a folder below it. In the first case the
  // music's place beside the archive is the source file itself.
  for (const std::string out : {"/demo.dat", "/out/demo.dat"}) {
    const TempDir dir;
    WriteSmallShow(dir.path());
    ExpectSuccess(Demotool({"build", dir.path(), "-o", dir.path() + out}));
    // The second build is the one that matters: it finds the first build's archive, and in the
    // second case a copy of the music too, among the show's files.
    ExpectSuccess(Demotool({"build", dir.path(), "-o", dir.path() + out}));
    const auto entries = Entries(dir.path() + out);
    // Two compiled scripts, one scene, the credits and two pictures make 6. An old archive or
    // copied music taken in as an entry would raise the count.
    EXPECT_EQ(entries.size(), 6u) << out;
    // Dropping the leading slash turns the path into the entry name it would have had, such as
    // out/demo.dat.
    EXPECT_FALSE(entries.contains(out.substr(1))) << out;
  }
}

TEST(DemotoolBuild, AMistakeNamesItsFileAndKeepsTheEarlierArchive) {
  // Each text replaces or joins a file of a show that has just built. The last case collides
  // because box.scene.json already produces an entry called box.scene.
  const struct {
    std::string file, text, message;
  } cases[] = {
      {"timeline.txt", "0 effect \"Fade\" 0 0 0\n0 flash 1\n", "timeline.txt:2: "},
      {"textures.txt", "red.bmp 0 zero 0 0\n", "textures.txt:1: "},
      {"box.scene.json", R"({"objects": [{"type": "lamp"}]})",
       "box.scene.json: objects[0].type: unknown type 'lamp'"},
      {"box.scene", "a built scene beside its description", "both give the entry box.scene"},
  };
  for (const auto& c : cases) {
    const TempDir dir;
    const std::string show = dir.path() + "/show", archive = dir.path() + "/demo.dat";
    WriteSmallShow(show);
    ExpectSuccess(Demotool({"build", show, "-o", archive}));
    // Taken as raw bytes, so that even a rewrite with equal entries but a different layout would
    // be noticed.
    const auto before = ReadWholeFile(archive);
    WriteShowText(show, c.file, c.text);
    const ProcessResult result = Demotool({"build", show, "-o", archive});
    EXPECT_EQ(result.exitStatus, 1) << c.file;
    EXPECT_NE(result.errors.find(c.message), std::string::npos) << result.errors;
    EXPECT_EQ(ReadWholeFile(archive), before) << c.file;
  }
}

}  // namespace

namespace {

// Links out of the show folder are followed and named; a folder is walked once whatever links
// lead to it; anything but files and folders is refused. Around the build's output, a link
// planted where the music goes is replaced, and one planted as a folder on the way is refused:
// nothing is ever written through them.
TEST(DemotoolBuild, LinksOutOfTheFolderAreNamedAndOutputsNeverGoThroughLinks) {
  // One situation to plant and its outcome. DIR in the errors stands for the temporary folder,
  // whose path is known only at run time.
  struct Case {
    std::string what;
    std::function<void(const std::string& dir)> plant;
    int status;
    std::string errors;                // a line standard error holds
    std::vector<std::string> entries;  // some the archive holds
  };
  const Case cases[] = {
      {"a link to a file outside",
       [](const std::string& dir) {
         WriteShowText(dir, "outside.txt", "not the show's\n");
         fs::create_symlink(dir + "/outside.txt", dir + "/show/passwd.txt");
       },
       0,
       "show/passwd.txt: warning: a link out of the show folder, to DIR/outside.txt: 1 file "
       "built into the show from there\n",
       {"passwd.txt"}},
      {"a link to a folder outside",
       [](const std::string& dir) {
         WriteShowText(dir, "shared/a.txt", "a");
         WriteShowText(dir, "shared/deeper/b.txt", "b");
         // The link brings in a tree of two levels; the warning counts both files, and they take
         // names below the link's own.
         fs::create_directory_symlink(dir + "/shared", dir + "/show/shared");
       },
       0,
       "show/shared: warning: a link out of the show folder, to DIR/shared: 2 files built into "
       "the show from there\n",
       {"shared/a.txt", "shared/deeper/b.txt"}},
      {"a link to the show folder itself, and two to one folder",
       [](const std::string& dir) {
         // Both targets are relative to the show folder: loop leads back to the whole show and
         // again to its pictures. Following loop without remembering visited folders would never
         // finish.
         fs::create_directory_symlink(".", dir + "/show/loop");
         fs::create_directory_symlink("pictures", dir + "/show/again");
       },
       0,
       "",
       {"pictures/red.bmp"}},
      {"a named pipe",
       [](const std::string& dir) { ::mkfifo((dir + "/show/pipe").c_str(), 0644); },
       1,
       "show/pipe is neither a file nor a directory",
       {}},
      {"a link planted where the music goes",
       [](const std::string& dir) {
         WriteShowText(dir, "victim.txt", "keep me\n");
         fs::create_directories(dir + "/out");
         // Resolved from out, this link leads to victim.txt. Opening theme.ogg for writing without
         // removing the link first would overwrite that file.
         fs::create_symlink("../victim.txt", dir + "/out/theme.ogg");
       },
       0,
       "",
       {}},
      {"a folder link planted on the music's way",
       [](const std::string& dir) {
         // A second music file, in a folder of its own, makes the build go through out/music,
         // which is the link planted below.
         WriteShowText(dir, "show/music/more.ogg", "music");
         fs::create_directories(dir + "/out");
         fs::create_directories(dir + "/elsewhere");
         fs::create_directory_symlink("../elsewhere", dir + "/out/music");
       },
       1,
       "out/music: cannot open: not a directory",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const TempDir dir;
    WriteSmallShow(dir.path() + "/show");
    WriteShowText(dir.path(), "victim.txt", "keep me\n");
    c.plant(dir.path());
    // Makes the relative paths work, both in the command and in the checks below, and lets the
    // messages begin with show/ or out/. Declared after dir, it is destroyed before it.
    const WorkingDirectory inside(dir.path());
    const ProcessResult result = Demotool({"build", "show", "-o", "out/demo.dat"});
    EXPECT_EQ(result.exitStatus, c.status) << result.errors;
    std::string errors = c.errors;
    if (const auto at = errors.find("DIR"); at != std::string::npos) {
      // The canonical path is used because the temporary folder may itself be reached through a
      // link, and the message gives the resolved target.
      errors.replace(at, 3, fs::canonical(dir.path()).string());
    }
    EXPECT_NE(result.errors.find(errors), std::string::npos) << result.errors;
    // Searching for an empty string succeeds on any text, so cases without an expected message
    // need this separate check that no link warning was given.
    if (c.errors.empty()) {
      EXPECT_EQ(result.errors.find("a link out of"), std::string::npos) << result.errors;
    }
    // Holds for every case, refused or not: nothing was written through a link to this file, nor
    // into elsewhere below.
    EXPECT_EQ(ReadWholeFile("victim.txt"),
              std::vector<std::uint8_t>({'k', 'e', 'e', 'p', ' ', 'm', 'e', '\n'}));
    EXPECT_TRUE(!fs::exists(dir.path() + "/elsewhere") || fs::is_empty(dir.path() + "/elsewhere"));
    if (c.status != 0) continue;
    // Reading the file follows links, so equal bytes alone would not show that the planted link
    // was replaced by a real file.
    EXPECT_FALSE(fs::is_symlink("out/theme.ogg"));
    EXPECT_EQ(ReadWholeFile("out/theme.ogg"), ReadWholeFile("show/theme.ogg"));
    const auto entries = Entries("out/demo.dat");
    for (const std::string& name : c.entries) EXPECT_TRUE(entries.contains(name)) << name;
    for (const auto& [name, bytes] : entries) {
      // Files reached through the two inner links must keep their direct names and not appear a
      // second time under the link's.
      EXPECT_FALSE(name.starts_with("loop/") || name.starts_with("again/")) << name;
    }
  }
}

}  // namespace
