// demotool runs the commands that need the engine in demotool-show, beside it, and a user sees
// one program either way.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/temp_dir.h"

namespace {

TEST(DemotoolPrograms, AnEngineCommandKeepsItsStatusAndStreams) {
  const TempDir folder;
  const ProcessResult result =
      RunProcess({BuiltProgram("demotool"), "scene", "dump", folder.path() + "/missing.scene"});
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_EQ(result.output, "");
  EXPECT_TRUE(result.errors.starts_with("demotool scene: ")) << result.errors;
  EXPECT_NE(result.errors.find("missing.scene"), std::string::npos) << result.errors;
}

TEST(DemotoolPrograms, WithoutTheSecondProgramItsCommandsFailByName) {
  const TempDir folder;
  const std::string alone = folder.path() + "/demotool";
  std::filesystem::copy_file(BuiltProgram("demotool"), alone);
  const ProcessResult engine = RunProcess({alone, "check", folder.path()});
  EXPECT_EQ(engine.exitStatus, 1);
  EXPECT_NE(engine.errors.find("cannot run " + folder.path() + "/demotool-show"), std::string::npos)
      << engine.errors;
  // The archive commands and the overview need nothing beside it.
  EXPECT_EQ(RunProcess({alone, "--help"}).exitStatus, 0);
  EXPECT_EQ(RunProcess({alone, "list", "--help"}).exitStatus, 0);
}

}  // namespace
