// The timeline's own forms as the player draws them: a ramp of a Scene's clear colour, captured
// at three times, shows the values its param records carry.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "support/png_pixels.h"
#include "support/process.h"
#include "support/show_folder.h"
#include "support/temp_dir.h"

namespace {

TEST(TimelineForms, ARampDrawsItsValuesAtThreeTimes) {
  const TempDir dir;
  const std::string show = dir.path() + "/show";
  WriteSmallShow(show);
  WriteShowText(
      show, "long.scene.json",
      R"({"duration": 10, "objects": [{"type": "mesh", "mesh": {"obj": "models/tri.obj"}}]})");
  WriteShowText(show, "timeline.txt",
                "tempo 120 0\n"
                "0    effect \"Scene\" 0 6 0 \"long.scene\" 0.0 0.5 0.0\n"
                "@3.1 ramp   6 1 0xFF000000 0xFF0000FF @5.1 100\n");
  struct Case {
    std::int32_t at;
    std::uint32_t ground;  // the clear colour, where the scene draws nothing
  };
  for (const Case c : {Case{4000, 0x000000}, Case{6000, 0x000080}, Case{8000, 0x0000FF}}) {
    const std::string out = dir.path() + "/at" + std::to_string(c.at);
    const ProcessResult capture =
        RunProcess({BuiltProgram("demo-capture"), "--dir", show, "--at", std::to_string(c.at),
                    "--size", "320x180", "--out", out});
    ASSERT_EQ(capture.exitStatus, 0) << capture.errors;
    const std::string name = std::to_string(c.at);
    const std::string picture = out + "/frame_" + std::string(7 - name.size(), '0') + name + ".png";
    EXPECT_EQ(PngPixel(picture, 4, 4), c.ground) << c.at;
  }
}

}  // namespace
