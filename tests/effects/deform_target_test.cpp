#include "effects/deform_target.h"

#include <gtest/gtest.h>

#include "effect_fixture.h"

namespace {

class DeformTargetTest : public EffectTest {
 protected:
  // Slot 1 back-buffer-sized (viewport 640 × 360 in a 1024 × 512 texture) in four quarters.
  void SetUp() override {
    EffectTest::SetUp();
    targets().Create(1, 0, 0);
    targets().Select(1, 0);
    const D3DRECT quarters[4] = {
        {0, 0, 320, 180}, {320, 0, 640, 180}, {0, 180, 320, 360}, {320, 180, 640, 360}};
    const D3DCOLOR colors[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    for (int i = 0; i < 4; ++i) device()->Clear(1, &quarters[i], D3DCLEAR_TARGET, colors[i], 0, 0);
  }
  // The back buffer's viewport after one frame of the effect over grey.
  static std::vector<std::uint32_t> Picture(Effect& effect, std::int32_t elapsed) {
    EXPECT_TRUE(Frame(effect, elapsed, 0xFF808080));
    const auto pixels = Pixels();
    return {pixels.begin() + kTop * kWidth, pixels.begin() + kBottom * kWidth};
  }
};

// At amplitude 0 the source's used area, scaled by 0.99 and inset by 0.001 in texture space,
// covers the viewport upright: the quarters meet at u = 320 / 1024, x = 640 × (0.3125 − 0.001) /
// (0.625 × 0.99) = 322.2, and at v = 180 / 512, y = 60 + 360 × (0.3516 − 0.001) / (0.7031 ×
// 0.99) = 241.3.
TEST_F(DeformTargetTest, AtAmplitudeZeroCopiesTheSourceUpright) {
  auto deform = Make("DeformTarget", Params({Int(1), Int(10000)}));
  ASSERT_TRUE(deform);
  const auto picture = Picture(*deform, 0);
  auto at = [&](UINT x, UINT y) { return picture[(y - kTop) * kWidth + x] & 0xFFFFFF; };
  EXPECT_EQ(at(0, kTop), 0xFF0000u);
  EXPECT_EQ(at(320, 200), 0xFF0000u);
  EXPECT_EQ(at(324, 200), 0x00FF00u);
  EXPECT_EQ(at(639, kTop), 0x00FF00u);
  EXPECT_EQ(at(100, 240), 0xFF0000u);
  EXPECT_EQ(at(100, 243), 0x0000FFu);
  EXPECT_EQ(at(639, kBottom - 1), 0xFFFFFFu);
  EXPECT_EQ(Rgb(Pixels(), 320, kTop - 1), 0u);
  ExpectStateForNextEffect();
}

// The grid wobbles between the first and the last two seconds and is still at both ends.
TEST_F(DeformTargetTest, GridMovesBetweenTheEasings) {
  auto deform = Make("DeformTarget", Params({Int(1), Int(10000)}));
  const auto still = Picture(*deform, 0);
  EXPECT_EQ(Picture(*deform, 10000), still);
  EXPECT_EQ(Picture(*deform, -500), still);
  const auto moving = Picture(*deform, 5000);
  EXPECT_NE(moving, still);
  // The outer rows and columns keep to the edges: the corners do not move.
  EXPECT_EQ(moving.front(), still.front());
  EXPECT_EQ(moving.back(), still.back());
  EXPECT_FALSE(Frame(*deform, 10001));
}

TEST_F(DeformTargetTest, AmplitudeEasesInAndOut) {
  const DeformTarget shortOne(Params({Int(1), Int(3000)}), PlayerShowServices());
  EXPECT_FLOAT_EQ(shortOne.Amplitude(1000), 0.005f);
  EXPECT_FLOAT_EQ(shortOne.Amplitude(1001), 0.009995f);
  EXPECT_FLOAT_EQ(shortOne.Amplitude(3000), 0.0f);
  const DeformTarget longOne(Params({Int(1), Int(10000)}), PlayerShowServices());
  EXPECT_FLOAT_EQ(longOne.Amplitude(0), 0.0f);
  EXPECT_FLOAT_EQ(longOne.Amplitude(1000), 0.005f);
  EXPECT_FLOAT_EQ(longOne.Amplitude(5000), 0.01f);
  EXPECT_FLOAT_EQ(longOne.Amplitude(9000), 0.005f);
  EXPECT_FLOAT_EQ(longOne.Amplitude(-100), 0.0f);
}

// Sources outside the table, never made, or too wide for two rows of the grid draw nothing.
TEST_F(DeformTargetTest, SourcesWithoutAGridDrawNothing) {
  targets().Create(2, 512, 16);  // 32:1, fewer than two rows; slot 3 was never made
  for (const std::int32_t source : {-1, 2, 3, 4}) {
    auto deform = Make("DeformTarget", Params({Int(source), Int(1000)}));
    EXPECT_TRUE(Frame(*deform, 0, 0xFF808080)) << source;
    EXPECT_EQ(Rgb(Pixels(), 320, 240), 0x808080u) << source;
  }
}

// A source far taller than wide asks for more rows than there are pixel rows to show them (8
// × 10^7 rows for 1 × 4 000 000, 38 GB of vertices; at 1 × (2^31 − 1) the count overflowed an
// int): the grid gets a row a pixel row and copies the source all the same.
TEST_F(DeformTargetTest, ATallSourceGetsAtMostARowAPixel) {
  for (const INT height : {4000000, 2147483647}) {
    SCOPED_TRACE(height);
    targets().Create(2, 1, height);
    targets().Select(2, 0);
    device()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 0, 0);
    auto deform = Make("DeformTarget", Params({Int(2), Int(10000)}));
    const auto picture = Picture(*deform, 0);
    EXPECT_EQ(picture[180 * kWidth + 320] & 0xFFFFFF, 0xFF0000u);
    ExpectStateForNextEffect();
  }
}

}  // namespace
