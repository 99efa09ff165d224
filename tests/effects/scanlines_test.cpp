#include <gtest/gtest.h>

#include "effect_fixture.h"

namespace {

using ScanlinesTest = EffectTest;

// An off-screen slot armed for its clear is cleared to black by the effect's
// selection, once a frame; the effect draws nothing itself and leaves its slot current.
TEST_F(ScanlinesTest, ClearsItsArmedSlotOncePerFrame) {
  targets().Create(1, 64, 64);
  targets().SetAutoClear(1, true);
  auto scanlines = Make("Scanlines", Params({Int(500)}), 1);
  ASSERT_TRUE(scanlines);
  targets().Select(1, 0);
  device()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 0.0f, 0);

  targets().ArmClears();
  EXPECT_TRUE(scanlines->Render(500));
  EXPECT_EQ(targets().Current(), 1u);
  EXPECT_EQ(Rgb(Pixels(1), 10, 10, 64), 0u);

  device()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 0.0f, 0);
  EXPECT_TRUE(scanlines->Render(250));  // the same frame: not cleared again
  EXPECT_EQ(Rgb(Pixels(1), 10, 10, 64), 0x00FF00u);

  targets().ArmClears();
  targets().Select(0, 0);
  EXPECT_FALSE(scanlines->Render(501));  // ended: the slot is not selected
  EXPECT_EQ(targets().Current(), 0u);
  EXPECT_EQ(Rgb(Pixels(1), 10, 10, 64), 0x00FF00u);
  ExpectStateForNextEffect();
}

}  // namespace
