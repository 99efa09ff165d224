// A show survives many device losses: the frame loop resets the device each time, the effects
// and render targets make their default-pool resources again, and the frames look as before.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/frame_loop.h"
#include "effect_fixture.h"
#include "effects/scroll.h"
#include "platform/testing.h"
#include "script/layer.h"

namespace {

// The show stands still at one time, so that every frame must come out the same.
class StillClock : public ShowClock {
 public:
  explicit StillClock(std::int32_t now) : now_(now) {}
  void Start() override {}
  std::int32_t Now() override { return now_; }
  void TogglePause() override {}

 private:
  std::int32_t now_;
};

class DeviceLossTest : public EffectTest {
 protected:
  void TearDown() override {
    for (std::size_t i = 0; i < LayerTable::size(); ++i) LayerTable::Instance()[i] = Layer();
    for (UINT slot = 1; slot < targets().Count(); ++slot) targets().Release(slot);
  }

  // The resources the show holds: the device's own binding of the texture drawn from last
  // (DeformTarget leaves slot 1's bound) does not count.
  static int DefaultPool() {
    device()->SetTexture(0, nullptr);
    return platform_testing::DefaultPoolResources(device());
  }
};

TEST_F(DeviceLossTest, HundredResetsKeepTheShowDrawingWithoutLeaks) {
  const int poolBefore = DefaultPool();
  // The pattern is drawn into slot 1, wobbled from there onto the screen, and the credits
  // scroll over it; slot 2 only lives.
  targets().Create(1, 128, 128);
  targets().SetAutoClear(1, true);
  targets().Create(2, 0, 0);
  LayerTable& layers = LayerTable::Instance();
  layers[7].Install(Make("Image", Params({Text(kPatternName), Int(60000)}), 1));
  layers[6].Install(Make("DeformTarget", Params({Int(1), Int(60000)})));
  layers[0].Install(Make("Scroll", Params({Text(kCreditsName), Int(512), Int(0)})));

  Timeline timeline;
  StillClock clock(900);
  FrameLoop loop(timeline, clock, Display::Instance(), targets(), layers);
  int frames = 0;
  std::vector<std::uint32_t> frame;
  loop.onFrameDrawn = [&](std::int32_t) {
    ++frames;
    frame = Pixels();
  };
  ASSERT_TRUE(loop.Pass());
  ASSERT_EQ(frames, 1);
  const std::vector<std::uint32_t> reference = frame;
  const auto shows = [&](std::uint32_t rgb) {
    return std::any_of(reference.begin(), reference.end(),
                       [rgb](std::uint32_t pixel) { return (pixel & 0xFFFFFF) == rgb; });
  };
  ASSERT_TRUE(shows(0xFF0000) && shows(0x00FF00) && shows(0x0000FF)) << "the pattern is shown";
  ASSERT_EQ(layers[0].effect->target, 0);
  ASSERT_EQ(static_cast<Scroll&>(*layers[0].effect).strips().size(), 3u);
  const int poolAlive = DefaultPool();
  ASSERT_GE(poolAlive, poolBefore + 7) << "three strips, two targets with their depth surfaces";

  for (int cycle = 1; cycle <= 100; ++cycle) {
    SCOPED_TRACE(cycle);
    platform_testing::LoseDevice(device());
    ASSERT_TRUE(loop.Pass());
    ASSERT_EQ(device()->TestCooperativeLevel(), D3D_OK) << "the reset succeeded";
    ASSERT_EQ(frames, cycle) << "no frame while the device is reset";
    ASSERT_TRUE(loop.Pass());
    ASSERT_EQ(frames, cycle + 1);
    ASSERT_TRUE(frame == reference) << "the frame after the reset differs";
    ASSERT_EQ(DefaultPool(), poolAlive);
  }
  for (const std::size_t layer : {0, 6, 7}) EXPECT_TRUE(layers[layer].active) << layer;

  TearDown();
  EXPECT_EQ(DefaultPool(), poolBefore);
}

}  // namespace
