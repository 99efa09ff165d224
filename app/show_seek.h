#pragma once

#include <cstdint>

#include "script/layer.h"
#include "script/timeline.h"
#include "stage/display.h"
#include "stage/music.h"
#include "stage/render_targets.h"

// What a seek draws on to leave the device as playing would, and the frame rate the show is
// drawn at: frame i at i * 1000 / fps milliseconds, rounded down, as demo-capture steps.
struct SeekDrawing {
  Display& display;
  RenderTargets& targets;
  LayerTable& layers;
  int fps;
};

// Brings a loaded show to time t, as demo-capture and the preview both reach it: every command
// due by t runs, in script order, and music that those commands started plays from where the
// clock puts it at t (t less the offset of the last music command). The next frame drawn at t
// gives each effect its elapsed time. Only forward: a show is loaded again to go back.
//
// With a drawing, the device is also brought to the state that playing from 0 at that frame
// rate leaves before the frame at t. Effects leave device state behind them (filters, render
// states), so of the frames that play one set of effects (between two batches of commands, the
// commands one frame runs) only those are drawn, unread and unpresented, that leave what all of
// them leave: the last frame of each effect that ends by itself among them (Effect::Ended), and
// the last one, in time order. Frames of one set of effects leave the same state whatever their
// time, so that one stands for all; what an effect draws into a render target that is never
// cleared is not brought back.
void SeekShow(Timeline& timeline, Music& music, std::int32_t t,
              const SeekDrawing* drawing = nullptr);
