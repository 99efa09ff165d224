/*
 * Alternates loading with bar frames inside a time budget. The first Pass only draws the bar;
 * later ones step the loader until nextFrame_ or the end of the list, then draw again or finish.
 */
#include "textures/texture_load_screen.h"

#include "platform/present_pacing.h"

TextureLoadScreen::TextureLoadScreen(Display& display, RenderTargets& targets,
                                     TextureLibrary& library, Archive& archive)
    : display_(display),
      bar_(display, targets),
      loader_(display, archive, library),
      period_(std::chrono::nanoseconds(1'000'000'000) / RetraceRate(display.device())) {
  SetPresentWaitsForRetrace(display_.device(), false);
}

// Turns the wait back on also when an exception ends the loading early.
TextureLoadScreen::~TextureLoadScreen() { SetPresentWaitsForRetrace(display_.device(), true); }

bool TextureLoadScreen::Pass() {
  if (finished_) return false;
  if (started_) {
    while (!loader_.Done()) {
      loader_.Step();
      // Checked after the step, so a pass with pictures left loads at least one, however late it
      // is.
      if (std::chrono::steady_clock::now() >= nextFrame_) break;
    }
  }
  if (started_ && loader_.Done()) {
    bar_.Finish();
    finished_ = true;
    SetPresentWaitsForRetrace(display_.device(), true);
  } else {
    started_ = true;
    bar_.Draw(loader_.Progress());
    nextFrame_ = std::chrono::steady_clock::now() + period_;
  }
  display_.ReadEventsWhileLoading();
  return !finished_;
}

void LoadTextures(Display& display, RenderTargets& targets, TextureLibrary& library,
                  Archive& archive) {
  TextureLoadScreen screen(display, targets, library, archive);
  while (screen.Pass()) {
  }
}
