// demotool build: a show folder becomes the archive that the step-by-step commands make of the
// same files, and a mistake names its file and leaves the earlier archive alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "support/process.h"
#include "support/show_folder.h"
#include "support/temp_dir.h"
#include "tools/common/file_io.h"

namespace fs = std::filesystem;

namespace {

// Runs the built program on the given arguments; most callers hand the result to ExpectSuccess.
ProcessResult Demotool(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), BuiltProgram("demotool"));
  return RunProcess(arguments);
}

// The ASSERT leaves only this helper, so a test goes on after a failed step, with the failure
// recorded.
void ExpectSuccess(const ProcessResult& result) {
  ASSERT_EQ(result.exitStatus, 0) << result.errors;
}

// Every entry of an archive, by name.
std::map<std::string, std::vector<std::uint8_t>> Entries(const std::string& path) {
  // Holds names and unpacked contents only, so two archives compare equal even if their entries
  // are packed differently or stand in another order.
  std::map<std::string, std::vector<std::uint8_t>> entries;
  const auto archive = Archive::Open(path);
  for (const auto& [name, entry] : archive->directory()) {
    ByteBuffer buffer;
    EXPECT_TRUE(archive->Load(name, buffer)) << name;
    entries[name].assign(buffer.data(), buffer.data() + buffer.size());
  }
  return entries;
}

TEST(DemotoolBuild, GivesTheEntriesOfTheStepByStepCommands) {
  const TempDir dir;
  const std::string show = dir.path() + "/show", steps = dir.path() + "/steps";
  WriteSmallShow(show);
  // Copying a file does not create its folder, so pictures must exist before the loop below.
  fs::create_directories(steps + "/pictures");
  ExpectSuccess(
      Demotool({"script", "compile", show + "/timeline.txt", "-o", steps + "/demo.script"}));
  ExpectSuccess(
      Demotool({"textures", "compile", show + "/textures.txt", "-o", steps + "/textures.script"}));
  ExpectSuccess(Demotool({"scene", "build", show + "/box.scene.json", "-o", steps + "/box.scene"}));
  // theme.ogg is left out of the steps folder on purpose: the comparison of entries then holds
  // only if build keeps it out of the archive too, and the last check wants it beside the archive.
  for (const std::string name : {"credits.txt", "pictures/red.bmp", "pictures/green.bmp"}) {
    fs::copy_file(show + "/" + name, steps + "/" + name);
  }
  ExpectSuccess(
      Demotool({"pack", "-o", dir.path() + "/steps.dat", "--scramble", "--root", steps, steps}));

  // The out folder does not exist yet, so build has to make it. Only this command is given a
  // level, which does not matter as Entries compares unpacked contents.
  const ProcessResult built =
      Demotool({"build", show, "-o", dir.path() + "/out/demo.dat", "--level", "5", "--scramble"});
  ExpectSuccess(built);
  EXPECT_EQ(Entries(dir.path() + "/out/demo.dat"), Entries(dir.path() + "/steps.dat"));
  EXPECT_EQ(ReadWholeFile(dir.path() + "/out/theme.ogg"), ReadWholeFile(show + "/theme.ogg"));
}

TEST(DemotoolBuild, LeavesItsOwnOutputsInsideTheFolderOut) {
  for (const std::string out : {"/demo.dat", "/out/demo.dat"}) {
    const TempDir dir;
    WriteSmallShow(dir.path());
    ExpectSuccess(Demotool({"build", dir.path(), "-o", dir.path() + out}));
    // The second run finds the first run's archive inside the show folder and must not pack it.
    ExpectSuccess(Demotool({"build", dir.path(), "-o", dir.path() + out}));
    const auto entries = Entries(dir.path() + out);
    // The six are demo.script, textures.script, box.scene, credits.txt and the two pictures;
    // anything extra picked up from the first run would raise the count.
    EXPECT_EQ(entries.size(), 6u) << out;
    // Entry names have no leading slash, so "/out/demo.dat" is looked up as "out/demo.dat".
    EXPECT_FALSE(entries.contains(out.substr(1))) << out;
  }
}

TEST(DemotoolBuild, AMistakeNamesItsFileAndKeepsTheEarlierArchive) {
  // The first three texts replace a source with a faulty one, and the timeline's fault is expected
  // on its second line. The last adds a file box.scene, which claims the same entry as the one
  // built from box.scene.json.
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
    // Builds the sound show first, so there is an earlier archive for the failed build to leave
    // unchanged.
    ExpectSuccess(Demotool({"build", show, "-o", archive}));
    const auto before = ReadWholeFile(archive);
    WriteShowText(show, c.file, c.text);
    const ProcessResult result = Demotool({"build", show, "-o", archive});
    EXPECT_EQ(result.exitStatus, 1) << c.file;
    EXPECT_NE(result.errors.find(c.message), std::string::npos) << result.errors;
    EXPECT_EQ(ReadWholeFile(archive), before) << c.file;
  }
}

}  // namespace
