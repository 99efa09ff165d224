// demo-capture at times the show never reaches: the pictures it did reach are written, and each
// time it did not is named, with exit status 1.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/process.h"
#include "support/show_folder.h"
#include "support/temp_dir.h"

namespace {

TEST(CaptureEnd, TimesPastTheEndAreNamedAndFail) {
  const TempDir dir;
  WriteShowText(dir.path(), "timeline.txt", "0 effect \"Fade\" 0 0 0 0xFF000000 0 1000\n");
  const ProcessResult built =
      RunProcess({BuiltProgram("demotool"), "build", dir.path(), "-o", dir.path() + "/demo.dat"});
  ASSERT_EQ(built.exitStatus, 0) << built.errors;

  const ProcessResult result =
      RunProcess({BuiltProgram("demo-capture"), "--dir", dir.path(), "--size", "64x48", "--at",
                  "500", "--at", "5000", "--at", "9000", "--out", dir.path() + "/frames"});
  EXPECT_EQ(result.exitStatus, 1);
  EXPECT_NE(result.errors.find("nothing was written for --at 5000\n"), std::string::npos)
      << result.errors;
  EXPECT_NE(result.errors.find("nothing was written for --at 9000\n"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(dir.path() + "/frames/frame_0000500.png"));
}

}  // namespace
