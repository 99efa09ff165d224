#include <gtest/gtest.h>

#include "effect_fixture.h"

namespace {

class ThickGridTest : public EffectTest {
 protected:
  // One frame of the grid on slot 1, made width × height, over grey; the slot's pixels.
  static std::vector<std::uint32_t> OnSlot1(INT width, INT height) {
    targets().Create(1, width, height);
    auto grid = Make("ThickGrid", Params({Int(1000)}), 1);
    targets().ArmClears();
    targets().Select(1, 0);
    device()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF808080, 0.0f, 0);
    EXPECT_TRUE(grid->Render(0));
    return Pixels(1);
  }
};

// The 16:9 viewport (0, 60) 640 × 360: bars t = 18 thick, 8 upright ones at a pitch of
// (640 − 18) / 7 = 88.857, horizontal ones at a pitch of (360 − 18) / 4 = 85.5. The first cell's
// outline runs from (19, 19) to (87.857, 84.5) inside the viewport.
TEST_F(ThickGridTest, BarsAndOutlinesWhereTheMeasuresPutThem) {
  auto grid = Make("ThickGrid", Params({Int(1000)}));
  ASSERT_TRUE(grid);
  EXPECT_TRUE(Frame(*grid, 1000, 0xFF808080));
  const auto pixels = Pixels();
  auto at = [&](UINT x, UINT y) { return Rgb(pixels, x, kTop + y); };
  constexpr std::uint32_t kBackground = 0x808080, kWhite = 0xFFFFFF;
  // Horizontal bars from i × 85.5 to i × 85.5 + 18, the last one ending at the viewport's edge.
  for (const UINT y : {0u, 17u, 86u, 103u, 171u, 188u, 257u, 274u, 342u, 359u}) {
    EXPECT_EQ(at(50, y), 0u) << y;
  }
  EXPECT_EQ(at(50, 18), kBackground);
  EXPECT_EQ(at(50, 340), kBackground);
  // Upright bars from j × 88.857, the last one from 622 to 640.
  for (const UINT x : {0u, 17u, 89u, 106u, 622u, 639u}) EXPECT_EQ(at(x, 50), 0u) << x;
  EXPECT_EQ(at(18, 50), kBackground);  // between a bar and an outline
  EXPECT_EQ(at(620, 50), kBackground);
  // The first cell's outline: left and top at 19, right at 87.857 (pixel 88), bottom at 84.5.
  EXPECT_EQ(at(19, 50), kWhite);
  EXPECT_EQ(at(50, 19), kWhite);
  EXPECT_EQ(at(88, 50), kWhite);
  EXPECT_EQ(at(50, 84), kWhite);
  EXPECT_EQ(at(20, 50), kBackground);
  EXPECT_EQ(at(87, 50), kBackground);
  EXPECT_EQ(at(50, 85), kBackground);
  // The last cell's right outline at 7 × 88.857 − 1 = 621, the last row's bottom at 341.
  EXPECT_EQ(at(621, 300), kWhite);
  EXPECT_EQ(at(300, 341), kWhite);
  EXPECT_EQ(Rgb(pixels, 320, kTop - 1), 0u);
  EXPECT_EQ(Rgb(pixels, 320, kBottom), 0u);
  ExpectStateForNextEffect();
}

TEST_F(ThickGridTest, EndsAfterItsDuration) {
  auto grid = Make("ThickGrid", Params({Int(1000)}));
  EXPECT_FALSE(Frame(*grid, 1001, 0xFF808080));
  EXPECT_EQ(Rgb(Pixels(), 0, kTop), 0x808080u);
}

// A slot far narrower than a quarter of its height still gets an upright bar at each side.
TEST_F(ThickGridTest, NarrowSlotHasTwoUprightBars) {
  const auto pixels = OnSlot1(16, 128);
  // t = 6.4: bars at x 0 to 6.4 and 9.6 to 16; rows of bars at y 0 to 6.4.
  EXPECT_EQ(Rgb(pixels, 0, 60, 16), 0u);
  EXPECT_EQ(Rgb(pixels, 15, 60, 16), 0u);
  EXPECT_EQ(Rgb(pixels, 8, 3, 16), 0u);
  EXPECT_NE(Rgb(pixels, 8, 60, 16), 0u);
}

// A viewport asked far wider than the surface it gets (the device's largest texture) draws only
// the bars that reach the surface, closer than a pixel only one a pixel: 4 000 000 × 1 made 16
// million bars and 64 million outlines a frame, and at 2^31 − 1 the bar count overflowed an int.
TEST_F(ThickGridTest, AViewportWiderThanItsSurfaceDrawsOnlyWhatShows) {
  for (const INT width : {4000000, 2147483647}) {
    SCOPED_TRACE(width);
    OnSlot1(width, 1);
    EXPECT_EQ(targets().Slot(1).viewport.Width, static_cast<DWORD>(width));
    ExpectStateForNextEffect();
  }
  // 4 000 000 × 64: t = 3.2, 250 001 bars at a pitch of 15.99999, rows of bars at 15.2. Near the
  // surface's right edge, in the second row of cells, the pattern goes on as it begins.
  const auto pixels = OnSlot1(4000000, 64);
  const UINT surface = targets().Slot(1).width;
  ASSERT_LT(surface, 4000000u);
  const UINT bar = (surface / 16 - 24) * 16;  // the bar j = surface / 16 − 24, from 16 j − 0.0002
  EXPECT_EQ(Rgb(pixels, 1, 22, surface), 0u);
  EXPECT_EQ(Rgb(pixels, 10, 22, surface), 0x808080u);
  EXPECT_EQ(Rgb(pixels, bar + 1, 22, surface), 0u);
  EXPECT_EQ(Rgb(pixels, bar + 10, 22, surface), 0x808080u);
}

}  // namespace
