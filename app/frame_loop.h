#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "script/layer.h"
#include "script/timeline.h"
#include "stage/display.h"
#include "stage/render_targets.h"
#include "stage/show_clock.h"

// One frame of the show at time t, unpresented: the render targets' automatic clears armed,
// then every active, visible layer from 7 down to 0.
void DrawShowFrame(Display& display, RenderTargets& targets, LayerTable& layers, std::int32_t t);

// The loop that plays the show, one pass at a time: the window's events, the end of the show,
// the due commands, a lost device, and one frame drawn by the active, visible layers from 7
// down to 0.
class FrameLoop {
 public:
  FrameLoop(Timeline& timeline, ShowClock& clock, Display& display, RenderTargets& targets,
            LayerTable& layers)
      : timeline_(timeline), clock_(clock), display_(display), targets_(targets), layers_(layers) {}

  // One pass; false when the show has ended (Esc, the window closed, or nothing left to play).
  bool Pass();

  // Called with the drawing time after a frame is drawn, before it is presented.
  std::function<void(std::int32_t)> onFrameDrawn;
  // Called with each event the loop gives no meaning itself (the preview's keys); it must not
  // destroy what the loop draws.
  std::function<void(WindowEvent)> onOtherEvent;
  // False for a loop that goes on drawing after the show's end, until Esc or the window closes.
  bool endsWithShow = true;

 private:
  // Handles one window event; false when it ends the show.
  bool Handle(WindowEvent event);

  Timeline& timeline_;
  ShowClock& clock_;
  Display& display_;
  RenderTargets& targets_;
  LayerTable& layers_;
  bool quitPosted_ = false;
  // An event taken while waiting for a lost device, handled at the next pass.
  std::optional<WindowEvent> waited_;
};
