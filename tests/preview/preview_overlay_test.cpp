// The preview's overlay writes its lines in the top-left corner of the whole back buffer, over
// whatever the show drew there.
#include "tools/preview/preview_overlay.h"

#include <gtest/gtest.h>

#include "stage/render_targets.h"
#include "tools/capture/back_buffer.h"

namespace {

TEST(PreviewOverlay, WritesItsLinesInTheTopLeftCorner) {
  Display display;
  ASSERT_TRUE(display.InitOffScreen(320, 240));
  IDirect3DDevice8* device = display.device();
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000080, 1.0f, 0);
  PreviewOverlay overlay(display);
  overlay.Draw(nullptr, nullptr, {"0:01.000  paused", "error: timeline.txt:2: unknown command"});

  RenderTargets targets(display);
  targets.Init(false);
  const BackBufferLock lock(targets);
  const FramePixels& pixels = lock.pixels();
  const auto at = [&](std::uint32_t x, std::uint32_t y) {
    return reinterpret_cast<const std::uint32_t*>(pixels.bits + y * pixels.pitch)[x] & 0xFFFFFF;
  };
  int lit = 0, elsewhere = 0;
  for (std::uint32_t y = 0; y < pixels.height; ++y) {
    for (std::uint32_t x = 0; x < pixels.width; ++x) {
      const bool text = (at(x, y) & 0xFFFF00) != 0;  // the picture is dark blue
      if (y < 44) {
        lit += text;
      } else {
        elsewhere += text;
      }
    }
  }
  EXPECT_GT(lit, 200);  // two lines of text, in the 16:9 bars as well
  EXPECT_EQ(elsewhere, 0);
  EXPECT_EQ(at(300, 200), 0x000080u);
}

}  // namespace

namespace {

TEST(PreviewOverlay, WrapsLongLinesAtBlanksAndIndentsTheirRest) {
  const std::vector<std::string> lines = {
      "short", "timeline.txt:4: warning: the picture \"blue.bmp\" is not in the texture list",
      std::string(30, 'x')};
  EXPECT_EQ(PreviewOverlay::Wrapped(lines, 24),
            (std::vector<std::string>{"short", "timeline.txt:4: warning:", "    the picture",
                                      "    \"blue.bmp\" is not in", "    the texture list",
                                      std::string(24, 'x'), "    " + std::string(6, 'x')}));
}

}  // namespace
