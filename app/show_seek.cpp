#include "app/show_seek.h"

#include <algorithm>

#include "app/frame_loop.h"

namespace {

// The frames at drawing's rate: frame i at i * 1000 / fps rounded down, from frame 0.
class FrameSteps {
 public:
  explicit FrameSteps(int fps) : fps_(std::max(fps, 1)) {}
  // The first frame at or after t.
  std::int64_t AtOrAfter(std::int32_t t) const {
    return std::max<std::int64_t>((std::int64_t{t} * fps_ + 999) / 1000, 0);
  }
  std::int32_t Time(std::int64_t frame) const {
    return static_cast<std::int32_t>(frame * 1000 / fps_);
  }

 private:
  std::int64_t fps_;
};

}  // namespace

void SeekShow(Timeline& timeline, Music& music, std::int32_t t, const SeekDrawing* drawing) {
  if (drawing) {
    const FrameSteps steps(drawing->fps);
    const auto draw = [&](std::int32_t time) {
      DrawShowFrame(drawing->display, drawing->targets, drawing->layers, time);
    };
    // Each batch runs at the first frame at or after its first command, as playing runs it.
    while (const auto next = timeline.NextStart()) {
      const std::int64_t frame = steps.AtOrAfter(*next);
      const std::int32_t at = steps.Time(frame);
      if (at >= t) break;
      if (frame > 0) draw(steps.Time(frame - 1));
      timeline.RunDue(at);
    }
    const std::int64_t last = steps.AtOrAfter(t);
    if (last > 0) draw(steps.Time(last - 1));
  }
  timeline.RunDue(t);
  music.Seek(t);
}
