#include "stage/render_targets.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/testing.h"

namespace {

class RenderTargetsTest : public ::testing::Test {
 protected:
  void Open(UINT width, UINT height, bool letterbox = true) {
    targets.reset();
    display = std::make_unique<Display>();
    ASSERT_TRUE(display->InitOffScreen(width, height));
    targets = std::make_unique<RenderTargets>(*display);
    targets->Init(letterbox);
  }
  void TearDown() override {
    if (targets) targets->Shutdown();
  }
  // The pixels of the current render target, top row first.
  std::vector<std::uint32_t> Pixels(UINT slot) {
    const RenderTarget& target = targets->Slot(slot);
    D3DLOCKED_RECT locked;
    EXPECT_EQ(target.colorSurface->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    std::vector<std::uint32_t> pixels(target.width * target.height);
    for (UINT y = 0; y < target.height; ++y) {
      std::memcpy(&pixels[y * target.width],
                  static_cast<const char*>(locked.pBits) + y * locked.Pitch, target.width * 4);
    }
    target.colorSurface->UnlockRect();
    return pixels;
  }
  std::uint32_t Pixel(UINT slot, UINT x, UINT y) {
    return Pixels(slot)[y * targets->Slot(slot).width + x];
  }

  std::unique_ptr<Display> display;
  std::unique_ptr<RenderTargets> targets;
};

void ExpectViewport(const D3DVIEWPORT8& viewport, DWORD x, DWORD y, DWORD width, DWORD height) {
  EXPECT_EQ(viewport.X, x);
  EXPECT_EQ(viewport.Y, y);
  EXPECT_EQ(viewport.Width, width);
  EXPECT_EQ(viewport.Height, height);
  EXPECT_EQ(viewport.MinZ, 0.0f);
  EXPECT_EQ(viewport.MaxZ, 1.0f);
}

TEST_F(RenderTargetsTest, BackBufferViewportIsLetterboxedTo16By9) {
  struct Case {
    UINT width, height;
    DWORD y, viewportHeight;
  };
  for (const Case& c : {Case{640, 480, 60, 360}, Case{800, 600, 75, 450}, Case{1024, 768, 96, 576},
                        Case{1920, 1080, 0, 1080}, Case{1000, 400, 0, 400}}) {
    Open(c.width, c.height);
    ExpectViewport(targets->Slot(0).viewport, 0, c.y, c.width, c.viewportHeight);
    EXPECT_TRUE(targets->Slot(0).autoClear);
  }
  Open(640, 480);
  EXPECT_FLOAT_EQ(targets->AspectRatio(0), 640.0f / 360.0f);
  Open(640, 480, false);
  ExpectViewport(targets->Slot(0).viewport, 0, 0, 640, 480);
}

TEST_F(RenderTargetsTest, OffScreenSlotsGrowTheTable) {
  Open(640, 480);
  targets->Create(0, 64, 64);
  targets->Create(4, 64, 64);
  EXPECT_EQ(targets->Count(), 1u);

  targets->Create(2, 0, 0);
  ASSERT_EQ(targets->Count(), 3u);
  EXPECT_FALSE(targets->Slot(1).colorSurface);
  const RenderTarget& two = targets->Slot(2);
  ASSERT_TRUE(two.texture);
  ExpectViewport(two.viewport, 0, 0, 640, 360);  // back-buffer-sized, at the top left
  EXPECT_EQ(two.width, 1024u);                   // powers of two for the texture
  EXPECT_EQ(two.height, 512u);
  const auto [u, v] = targets->TexCoordScale(2);
  EXPECT_FLOAT_EQ(u, 0.625f);
  EXPECT_FLOAT_EQ(v, 0.703125f);

  targets->Create(1, 256, 256);
  ExpectViewport(targets->Slot(1).viewport, 0, 0, 256, 256);
  EXPECT_TRUE(targets->Slot(2).texture);  // creating slot 1 leaves slot 2 alone

  targets->Release(0);
  EXPECT_TRUE(targets->Slot(0).colorSurface);
  targets->Release(2);
  EXPECT_FALSE(targets->Slot(2).texture);
  EXPECT_EQ(targets->Count(), 3u);
}

TEST_F(RenderTargetsTest, FailedCreationRemovesTheSlotsItAdded) {
  Open(320, 240);
  targets->Create(1, 64, 64);
  platform_testing::FailRenderTargetTextures(true);
  targets->Create(3, 64, 64);  // would have grown the table to 4 slots
  EXPECT_EQ(targets->Count(), 2u);
  targets->Create(1, 32, 32);  // existed before: stays, empty
  platform_testing::FailRenderTargetTextures(false);
  ASSERT_EQ(targets->Count(), 2u);
  EXPECT_FALSE(targets->Slot(1).colorSurface);
  targets->Select(0, 0);
  targets->Select(1, 0);  // an empty slot is not selected
  EXPECT_EQ(targets->Current(), 0u);
}

TEST_F(RenderTargetsTest, EmptySlotsAreIgnored) {
  Open(320, 240);
  targets->Create(3, 32, 32);
  targets->Select(3, 0);
  EXPECT_EQ(targets->Current(), 3u);
  targets->Select(1, 0);  // empty
  targets->Select(7, 0);  // outside the table
  EXPECT_EQ(targets->Current(), 3u);
}

TEST_F(RenderTargetsTest, ClearsAtTheFirstSelectionOfAFrame) {
  Open(64, 48);  // viewport (0, 6) 64 × 36
  constexpr D3DCOLOR kRed = 0xFFFF0000;
  // Black, without a colour: the bars stay black.
  display->device()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFFFF, 0.0f, 0);
  targets->ArmClears();
  targets->Select(0, 0);
  EXPECT_EQ(Pixel(0, 10, 20) & 0xFFFFFF, 0u);
  EXPECT_EQ(Pixel(0, 10, 2) & 0xFFFFFF, 0u);
  // A colour: the target is selected with its whole surface as viewport, so the colour fills
  // the bars as well.
  targets->ArmClears();
  targets->Select(0, kRed);
  EXPECT_EQ(Pixel(0, 10, 20) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(Pixel(0, 10, 2) & 0xFFFFFF, 0xFF0000u);

  // Selected again in the same frame: not cleared.
  display->device()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 0.0f, 0);
  targets->Select(0, kRed);
  EXPECT_EQ(Pixel(0, 10, 20) & 0xFFFFFF, 0x00FF00u);

  // Opaque black clears only to black, the colour's alpha byte is not looked at.
  targets->ArmClears();
  targets->Select(0, 0xFF000000);
  EXPECT_EQ(Pixel(0, 10, 20) & 0xFFFFFF, 0u);

  // Automatic clear off: never cleared.
  display->device()->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 0.0f, 0);
  targets->SetAutoClear(0, false);
  targets->ArmClears();
  targets->Select(0, kRed);
  EXPECT_EQ(Pixel(0, 10, 20) & 0xFFFFFF, 0x0000FFu);

  // An off-screen slot is cleared to its colour.
  targets->Create(1, 16, 16);
  targets->SetAutoClear(1, true);
  targets->ArmClears();
  targets->Select(1, 0x80102030);
  EXPECT_EQ(Pixel(1, 3, 3) & 0xFFFFFF, 0x102030u);
}

TEST_F(RenderTargetsTest, ResetReleasesAndRestores) {
  Open(320, 240);
  targets->Create(1, 128, 64);
  targets->Create(2, 0, 0);
  targets->ReleaseForReset();
  targets->ReleaseForReset();  // a failed reset repeats the whole sequence
  for (UINT slot = 0; slot < 3; ++slot) EXPECT_FALSE(targets->Slot(slot).colorSurface) << slot;
  ASSERT_TRUE(display->Reset());  // nothing of the default pool is left alive
  targets->Restore();
  EXPECT_TRUE(targets->Slot(0).colorSurface);
  EXPECT_EQ(targets->Slot(1).width, 128u);
  EXPECT_TRUE(targets->Slot(1).texture);
  EXPECT_TRUE(targets->Slot(2).texture);
  EXPECT_EQ(Pixel(0, 5, 5) & 0xFFFFFF, 0u);
}

}  // namespace
