#pragma once

#include <chrono>

#include "archive/archive.h"
#include "stage/display.h"
#include "stage/render_targets.h"
#include "textures/loading_bar.h"
#include "textures/texture_library.h"
#include "textures/texture_loader.h"

// The texture loading as the viewer sees it, one frame per pass so that a browser's frame can
// return between two: the loading bar at 0, then pictures loaded until a retrace of the display
// has passed since the last frame and the bar drawn at the share loaded, the window's events read
// after each frame, and a black frame at the end. The bar is thus presented at most at the
// display's rate, and while the load lasts Present does not wait for the retrace: loading takes
// the time the pictures need, not a frame each.
class TextureLoadScreen {
 public:
  // Reads the texture list; the first pass draws the bar.
  TextureLoadScreen(Display& display, RenderTargets& targets, TextureLibrary& library,
                    Archive& archive);
  ~TextureLoadScreen();
  TextureLoadScreen(const TextureLoadScreen&) = delete;
  TextureLoadScreen& operator=(const TextureLoadScreen&) = delete;

  // One frame of the loading; false once the black frame that ends it has been presented. Esc
  // and closing the window throw LoadInterrupted.
  bool Pass();

 private:
  Display& display_;
  LoadingBar bar_;
  TextureLoader loader_;
  std::chrono::nanoseconds period_;
  std::chrono::steady_clock::time_point nextFrame_{};
  bool started_ = false;
  bool finished_ = false;
};

// The whole texture loading in one call, pass after pass.
void LoadTextures(Display& display, RenderTargets& targets, TextureLibrary& library,
                  Archive& archive);
