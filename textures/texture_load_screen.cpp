#include "textures/texture_load_screen.h"

bool TextureLoadScreen::Pass() {
  if (finished_) return false;
  if (!started_) {
    started_ = true;
  } else if (!loader_.Done()) {
    loader_.Step();
  } else {
    bar_.Finish();
    finished_ = true;
    return false;
  }
  bar_.Draw(loader_.Progress());
  display_.ReadEventsWhileLoading();
  return true;
}

void LoadTextures(Display& display, RenderTargets& targets, TextureLibrary& library,
                  Archive& archive) {
  TextureLoadScreen screen(display, targets, library, archive);
  while (screen.Pass()) {
  }
}
