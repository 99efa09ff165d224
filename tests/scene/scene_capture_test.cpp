// Scenes in a whole show, through demo-capture: the player's start-up and frame loop, and
// scenes built from descriptions where the picture is the point.
#include <gtest/gtest.h>

#include "scene_fixture.h"
#include "support/png_pixels.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "support/test_files.h"
#include "tools/common/archive_writer.h"
#include "tools/common/file_io.h"
#include "tools/scene_builder/scene_description.h"
#include "tools/script_text/script_compiler.h"

namespace {

std::vector<std::uint8_t> ToBytes(std::string_view text) { return {text.begin(), text.end()}; }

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

// Scenes built from descriptions, as an author sees them: a red marker at x = 1.5 seen from
// above (+x to the right, +y up on the screen), turned the way the right-hand rule says, a
// full turn that happens, and a view straight down. Each scene lasts its "duration" or its
// keys, one after the other.
TEST(SceneCaptureOfDescriptions, TurnsAndViewsAsWritten) {
  const TempDir folder;
  folder.Write("marker.obj", ToBytes("v 1.2 -0.3 0\nv 1.8 -0.3 0\nv 1.8 0.3 0\nv 1.2 0.3 0\n"
                                     "f 1 2 3 4\n"));
  // The marker with more keys of its own (its rotation), seen by a camera from eye.
  const auto scene = [&](const std::string& top, const std::string& marker,
                         const std::string& eye) {
    const std::string description =
        "{" + top + R"("materials": [{"diffuse": [0, 0, 0], "emissive": [1, 0, 0]}], "objects": [
          {"type": "mesh", "mesh": {"obj": "marker.obj"}, "material": 0)" +
        marker + R"(}, {"type": "camera", "eye": )" + eye + R"(, "target": [0, 0, 0]}]})";
    return ReadSceneDescription(folder.Write("scene.json", ToBytes(description))).Bytes();
  };
  const std::string tilted = "[0, -0.5, 12]", lasting = R"("duration": 1, )";
  ArchiveWriter writer(true);
  // 0 to 1 s: +90 degrees about z, a still scene that lasts its duration.
  writer.Add(
      StoredFile("quarter.scene",
                 scene(lasting, R"(, "rotation": {"angle": 90, "axis": [0, 0, 1]})", tilted)));
  // 1 to 3 s: a full turn from frame 0 to frame 50.
  writer.Add(StoredFile("full.scene", scene("", R"(, "rotation": [
      {"frame": 0, "angle": 0, "axis": [0, 0, 1]},
      {"frame": 50, "angle": 360, "axis": [0, 0, 1]}])",
                                            tilted)));
  // 3 to 4 s: straight down from (0, 0, 10).
  writer.Add(StoredFile("above.scene", scene(lasting, "", "[0, 0, 10]")));
  writer.Add(StoredFile(
      "demo.script", CompileScript("0 effect \"Scene\" 0 2 0 \"quarter.scene\" 0.0 1.0 0.0\n"
                                   "1000 effect \"Scene\" 1000 2 0 \"full.scene\" 0.0 1.0 0.0\n"
                                   "3000 effect \"Scene\" 3000 2 0 \"above.scene\" 0.0 1.0 0.0\n",
                                   "show.txt")));
  folder.Write("demo.dat", writer.Bytes());
  const auto result = RunProcess({BuiltProgram("demo-capture"), "--dir", folder.path(), "--size",
                                  "640x480", "--at", "500", "--at", "1500", "--at", "2000", "--at",
                                  "3500", "--out", folder.path() + "/frames"});
  ASSERT_EQ(result.exitStatus, 0) << result.errors;

  // The marker 54 pixels from the centre at height 12 (65 at height 10), in one of four places.
  const struct {
    const char* frame;
    int x, y;  // where the marker is
    const char* what;
  } cases[] = {
      {"frame_0000500.png", 320, 240 - 54, "+90 about z takes x to +y"},
      {"frame_0001500.png", 320, 240 - 54, "a quarter of the full turn"},
      {"frame_0002000.png", 320 - 54, 240, "half the full turn"},
      {"frame_0003500.png", 320 + 65, 240, "the view from above"},
  };
  for (const auto& c : cases) {
    const std::string frame = folder.path() + "/frames/" + c.frame;
    EXPECT_EQ(PngPixel(frame, c.x, c.y), 0xFF0000u) << c.what;
    // Mirrored through the centre, and across it: black.
    EXPECT_EQ(PngPixel(frame, 640 - c.x, 480 - c.y), 0u) << c.what;
    EXPECT_EQ(PngPixel(frame, 320 + (c.y - 240), 240 + (c.x - 320)), 0u) << c.what;
  }
}

}  // namespace
