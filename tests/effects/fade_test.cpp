#include <gtest/gtest.h>

#include "effect_fixture.h"

namespace {

using FadeTest = EffectTest;

// The white background's green under the fade's red, 255 − opacity; 255 where nothing is drawn.
int GreenAt(const std::vector<std::uint32_t>& pixels, UINT x, UINT y) {
  return static_cast<int>((pixels[y * EffectTest::kWidth + x] >> 8) & 0xFF);
}

TEST_F(FadeTest, OpacityFollowsTheTimeOverTheViewport) {
  struct Case {
    D3DCOLOR color;
    std::int32_t reverse, duration, elapsed;
    int green;  // 255 − opacity
  };
  const Case cases[] = {
      {0x00FF0000, 0, 1000, 500, 128},   // half
      {0xFFFF0000, 0, 1000, 500, 128},   // the alpha byte changes nothing
      {0x00FF0000, 0, 1000, 1000, 0},    // full at the end
      {0x00FF0000, 0, 1000, 0, 255},     // none at the start
      {0x00FF0000, 1, 1000, 500, 128},   // reversed
      {0x00FF0000, 1, 1000, 1000, 255},  // reversed: none at the end
      {0x00FF0000, 1, 1000, 0, 0},       // reversed: full at the start
      {0x00FF0000, 0, 1000, -500, 255},  // before time 0: as at time 0
      {0x00FF0000, 1, 1000, -500, 0},
      {0x00FF0000, 0, 0, 0, 0},  // no duration: the end picture at once
      {0x00FF0000, 1, 0, 0, 255},
      {0x00FF0000, 0, 0, -10, 0},
      {0x00FF0000, 0, 10000000, 9000000, 26},  // the product does not overflow
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "reverse " << c.reverse << " duration " << c.duration << " elapsed "
                 << c.elapsed << " colour " << std::hex << c.color);
    auto fade = Make(
        "Fade", Params({Int(static_cast<std::int32_t>(c.color)), Int(c.reverse), Int(c.duration)}));
    ASSERT_TRUE(fade);
    EXPECT_TRUE(Frame(*fade, c.elapsed, 0xFFFFFFFF));
    const auto pixels = Pixels();
    for (const auto& [x, y] : {std::pair<UINT, UINT>{0, kTop}, {320, 240}, {639, kBottom - 1}}) {
      EXPECT_EQ(pixels[y * kWidth + x] >> 16 & 0xFF, 0xFFu) << x << ", " << y;
      EXPECT_NEAR(GreenAt(pixels, x, y), c.green, 1) << x << ", " << y;
      EXPECT_EQ(pixels[y * kWidth + x] & 0xFF, pixels[y * kWidth + x] >> 8 & 0xFF);
    }
    EXPECT_EQ(Rgb(pixels, 320, kTop - 1), 0u);  // the bars stay black
    EXPECT_EQ(Rgb(pixels, 320, kBottom), 0u);
  }
}

TEST_F(FadeTest, EndsAfterItsDurationWithoutDrawing) {
  auto fade = Make("Fade", Params({Int(0xFF0000), Int(0), Int(1000)}));
  EXPECT_FALSE(Frame(*fade, 1001, 0xFFFFFFFF));
  EXPECT_EQ(Rgb(Pixels(), 320, 240), 0xFFFFFFu);
  auto ended = Make("Fade", Params({Int(0xFF0000), Int(0), Int(-1)}));
  EXPECT_FALSE(Frame(*ended, 0, 0xFFFFFFFF));
}

TEST_F(FadeTest, LeavesTheStateForTheNextEffect) {
  auto fade = Make("Fade", Params({Int(0xFF0000), Int(0), Int(1000)}));
  Frame(*fade, 500);
  ExpectStateForNextEffect();
}

TEST_F(FadeTest, MissingParametersEndAtOnce) {
  auto fade = Make("Fade", {});
  ASSERT_TRUE(fade);
  EXPECT_TRUE(Frame(*fade, 0, 0xFFFFFFFF));  // duration 0: black at full opacity
  EXPECT_EQ(Rgb(Pixels(), 320, 240), 0u);
  EXPECT_FALSE(Frame(*fade, 1));
}

}  // namespace
