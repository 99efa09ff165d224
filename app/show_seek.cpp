#include "app/show_seek.h"

#include <algorithm>
#include <vector>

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

// Draws, of the frames first to last that play one set of effects (no command runs between
// them), those that leave the device as all of them do: the last frame of each effect that ends
// by itself among them, then the last, in time order.
void DrawSegment(const SeekDrawing& drawing, const FrameSteps& steps, std::int64_t first,
                 std::int64_t last) {
  if (last < first) return;
  std::vector<std::int64_t> frames = {last};
  for (std::size_t i = 0; i < LayerTable::size(); ++i) {
    const Layer& layer = drawing.layers[i];
    if (!layer.EndsAt(steps.Time(last))) continue;
    // The first frame of the segment that finds it over; its last frame is the one before.
    std::int64_t low = first, high = last;
    while (low < high) {
      const std::int64_t middle = low + (high - low) / 2;
      if (layer.EndsAt(steps.Time(middle))) {
        high = middle;
      } else {
        low = middle + 1;
      }
    }
    if (low > first) frames.push_back(low - 1);
  }
  std::sort(frames.begin(), frames.end());
  frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
  for (const std::int64_t frame : frames) {
    DrawShowFrame(drawing.display, drawing.targets, drawing.layers, steps.Time(frame));
  }
}

}  // namespace

void SeekShow(Timeline& timeline, Music& music, std::int32_t t, const SeekDrawing* drawing) {
  if (drawing) {
    const FrameSteps steps(drawing->fps);
    // Each batch runs at the first frame at or after its first command, as playing runs it.
    std::int64_t first = 0;
    while (const auto next = timeline.NextStart()) {
      const std::int64_t frame = steps.AtOrAfter(*next);
      const std::int32_t at = steps.Time(frame);
      if (at >= t) break;
      DrawSegment(*drawing, steps, first, frame - 1);
      timeline.RunDue(at);
      first = frame;
    }
    DrawSegment(*drawing, steps, first, steps.AtOrAfter(t) - 1);
  }
  timeline.RunDue(t);
  music.Seek(t);
}
