#pragma once

#include "stage/display.h"
#include "stage/render_targets.h"

// The loading bar: a grey frame across the back buffer's viewport, vertically centred, with the
// bar filling it from the left by the share loaded. Each Draw is one frame of its own, presented;
// the loading decides how often one is drawn.
class LoadingBar {
 public:
  LoadingBar(Display& display, RenderTargets& targets) : display_(display), targets_(targets) {}

  // Draws and presents the bar at progress from 0 to 1.
  void Draw(float progress);
  // Presents the black frame that ends the loading.
  void Finish();

 private:
  Display& display_;
  RenderTargets& targets_;
};
