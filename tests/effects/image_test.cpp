#include <gtest/gtest.h>

#include "effect_fixture.h"

namespace {

using ImageTest = EffectTest;

// The 16:9 viewport (0, 60) 640 × 360 takes a 480-pixel-wide picture from x 80 to 560. It shows
// 0.64 × 0.96 of the 64 × 64 pattern: the quarters meet at u = v = 0.5, at x 80 + 480 × 0.5 /
// 0.64 = 455 and y 60 + 360 × 0.5 / 0.96 = 247.5. The 0.01 insets leave the pixel centres of
// column 80 and row 60 outside, those of column 559 and row 419 inside.
TEST_F(ImageTest, PictureOfTheLibraryCentredAtFourByThree) {
  auto image = Make("Image", Params({Text(kPatternName), Int(1000)}));
  ASSERT_TRUE(image);
  EXPECT_TRUE(Frame(*image, 1000, 0xFF808080));
  const auto pixels = Pixels();
  EXPECT_EQ(Rgb(pixels, 80, 200), 0x808080u);  // equal bands left and right
  EXPECT_EQ(Rgb(pixels, 560, 200), 0x808080u);
  EXPECT_EQ(Rgb(pixels, 81, 200), 0xFF0000u);
  EXPECT_EQ(Rgb(pixels, 453, kTop + 1), 0xFF0000u);
  EXPECT_EQ(Rgb(pixels, 457, kTop + 1), 0x00FF00u);
  EXPECT_EQ(Rgb(pixels, 559, 200), 0x00FF00u);
  EXPECT_EQ(Rgb(pixels, 81, 245), 0xFF0000u);
  EXPECT_EQ(Rgb(pixels, 81, 250), 0x0000FFu);
  EXPECT_EQ(Rgb(pixels, 559, kBottom - 1), 0xFFFFFFu);
  EXPECT_EQ(Rgb(pixels, 320, kTop), 0x808080u);
  EXPECT_EQ(Rgb(pixels, 320, kTop - 1), 0u);  // the bars stay black
  ExpectStateForNextEffect();
}

TEST_F(ImageTest, UnknownNameDrawsUntexturedAndTheEndDrawsNothing) {
  auto image = Make("Image", Params({Text("absent.bmp"), Int(1000)}));
  EXPECT_TRUE(Frame(*image, 0, 0xFF808080));
  EXPECT_EQ(Rgb(Pixels(), 320, 240), 0xFFFFFFu);  // an empty stage shows white
  EXPECT_FALSE(Frame(*image, 1001, 0xFF808080));
  EXPECT_EQ(Rgb(Pixels(), 320, 240), 0x808080u);
}

// Into an off-screen slot: the picture covers that slot's viewport. A slot that was never made
// leaves the device on the one selected before, whose viewport is covered.
TEST_F(ImageTest, DrawsIntoItsSlotOrTheCurrentOne) {
  targets().Create(1, 128, 96);
  auto image = Make("Image", Params({Text(kPatternName), Int(1000)}), 1);
  EXPECT_TRUE(Frame(*image, 0));
  const auto slot = Pixels(1);
  EXPECT_EQ(Rgb(slot, 1, 1, 128), 0xFF0000u);
  EXPECT_EQ(Rgb(slot, 126, 94, 128), 0xFFFFFFu);

  auto lost = Make("Image", Params({Text(kPatternName), Int(1000)}), 3);
  EXPECT_TRUE(Frame(*lost, 0, 0xFF808080));
  EXPECT_EQ(Rgb(Pixels(), 81, 200), 0xFF0000u);
  EXPECT_EQ(Rgb(Pixels(), 80, 200), 0x808080u);
}

}  // namespace
