// Scenes in a whole show, through demo-capture: the player's start-up and frame loop.
#include <gtest/gtest.h>

#include "scene_fixture.h"
#include "support/png_pixels.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "support/test_files.h"
#include "tools/common/archive_writer.h"
#include "tools/common/file_io.h"
#include "tools/script_text/script_compiler.h"

namespace {

using SceneCapture = SceneTest;

TEST_F(SceneCapture, TwoScenesInTwoLayersDrawInTheSameFrame) {
  const TempDir folder;
  ArchiveWriter writer(true);
  for (const char* name : {"left.scene", "right.scene"}) {
    writer.Add(StoredFile(name, SceneFiles().at(name)));
  }
  // Layer 3 draws before layer 2; the scenes end after 4 s.
  writer.Add(StoredFile("demo.script",
                        CompileScript("0 effect \"Scene\" 0 2 0 \"left.scene\" 0.0 1.0 0.0\n"
                                      "0 effect \"Scene\" 0 3 0 \"right.scene\" 0.0 1.0 0.0\n",
                                      "show.txt")));
  folder.Write("demo.dat", writer.Bytes());
  const auto result = RunProcess({BuiltProgram("demo-capture"), "--dir", folder.path(), "--size",
                                  "640x480", "--at", "500", "--out", folder.path() + "/frames"});
  ASSERT_EQ(result.exitStatus, 0) << result.errors;
  const std::string frame = folder.path() + "/frames/frame_0000500.png";
  // Squares at x = ±3 in front of a camera at distance 10 with 45 degrees and 16:9.
  EXPECT_EQ(PngPixel(frame, 320 - 130, 240), 0x00FF00u);
  EXPECT_EQ(PngPixel(frame, 320 + 130, 240), 0x0000FFu);
  EXPECT_EQ(PngPixel(frame, 320, 240), 0u);
}

}  // namespace
