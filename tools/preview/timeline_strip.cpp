/*
 * Turns a show's spans, ticks, tempo and loudness into a strip of coloured rectangles, and turns
 * pointer positions back into times and descriptions. Place sets the rectangles that drawing and
 * hit testing share, so it has to come before either. TimeAt and ColumnOf convert in opposite
 * directions through the same view start and length, which SetShow resets and Zoom changes; what
 * is drawn and what the pointer finds agree only while both use that view.
 */
#include "tools/preview/timeline_strip.h"

#include <algorithm>
#include <cmath>

#include "tools/script_text/script_compiler.h"

namespace {

constexpr D3DCOLOR kGround = 0xFF101014;
constexpr D3DCOLOR kRowShade = 0xFF18181E;
constexpr D3DCOLOR kBar = 0xFF3C6EA8;
constexpr D3DCOLOR kOpenBar = 0xFF5A4AA0;  // an effect whose end is not known
constexpr D3DCOLOR kTick = 0xFFE0C050;
constexpr D3DCOLOR kWave = 0xFF50A060;
constexpr D3DCOLOR kBarLine = 0xFF707078;
constexpr D3DCOLOR kBeatLine = 0xFF34343C;
constexpr D3DCOLOR kLoop = 0xFF603030;
constexpr D3DCOLOR kLoopOff = 0xFF383030;
constexpr D3DCOLOR kHead = 0xFFFFFFFF;
constexpr std::int32_t kRows = 8;

// Right and bottom are exclusive. Empty or inverted rectangles are dropped here, so callers can
// clip their edges without checking the result.
void Fill(IDirect3DDevice8* device, LONG left, LONG top, LONG right, LONG bottom, D3DCOLOR color) {
  if (right <= left || bottom <= top) return;
  const D3DRECT rect{left, top, right, bottom};
  device->Clear(1, &rect, D3DCLEAR_TARGET, color, 1.0f, 0);
}

}  // namespace

void TimelineStrip::SetShow(const CheckReport& report, std::optional<Tempo> tempo) {
  spans_ = report.spans;
  ticks_ = report.ticks;
  tempo_ = tempo;
  // The length is the latest of the reported length, the span ends and the ticks; a span without
  // an end counts by its start. The floor of 1000 keeps the view from having zero length, which
  // the conversions divide by.
  std::int32_t length = report.length.value_or(0);
  for (const CheckSpan& span : spans_) length = std::max(length, span.end.value_or(span.start));
  for (const CheckTick& tick : ticks_) length = std::max(length, tick.time);
  length_ = std::max(length, 1000);
  // A zoomed view survives a new show, so a rebuild does not move the author away from the passage
  // in view.
  if (!zoomed_) {
    viewStart_ = 0;
    viewLength_ = length_;
  }
}

void TimelineStrip::SetWaveform(std::vector<float> peaks, std::int32_t start,
                                std::int32_t bucketMs) {
  peaks_ = std::move(peaks);
  peaksStart_ = start;
  // Draw divides by the bucket length.
  bucket_ = std::max(bucketMs, 1);
}

void TimelineStrip::Place(UINT width, UINT height) {
  const auto w = static_cast<LONG>(width), h = static_cast<LONG>(height);
  // Two fifths of the height, within limits: a height of 540 gives 216, cut to 176. The ruler then
  // takes 17, the waveform 29 and the rows the 130 between them, 16 for each layer.
  const LONG stripHeight = std::clamp<LONG>(h * 2 / 5, 48, 176);
  strip_ = {0, h - stripHeight, w, h};
  const LONG ruler = std::max<LONG>(stripHeight / 10, 4);
  const LONG wave = std::max<LONG>(stripHeight / 6, 6);
  ruler_ = {0, strip_.top, w, strip_.top + ruler};
  wave_ = {0, h - wave, w, h};
  rows_ = {0, ruler_.bottom, w, wave_.top};
}

bool TimelineStrip::Contains(int x, int y) const {
  return x >= strip_.left && x < strip_.right && y >= strip_.top && y < strip_.bottom;
}

// With 60000 ms in view over 960 columns, a column is 62.5 ms and column 96 gives 6000. The result
// is kept from going negative, but is not limited to the show's length.
std::int32_t TimelineStrip::TimeAt(int x) const {
  const double width = std::max<LONG>(strip_.right - strip_.left, 1);
  const double t = viewStart_ + (x - strip_.left) * viewLength_ / width;
  return static_cast<std::int32_t>(std::clamp(std::round(t), 0.0, double{INT32_MAX}));
}

LONG TimelineStrip::ColumnOf(std::int64_t t) const {
  const double width = strip_.right - strip_.left;
  const double x = strip_.left + (static_cast<double>(t) - viewStart_) * width / viewLength_;
  // Times far outside the view stop just beyond the strip's edges, which also keeps the conversion
  // to LONG in range.
  return static_cast<LONG>(std::clamp(std::floor(x), -1.0, width + 1));
}

TimelineStrip::Area TimelineStrip::RowOf(std::int32_t layer) const {
  // Layer 0, drawn on top of all, is the top row.
  const LONG height = std::max<LONG>((rows_.bottom - rows_.top) / kRows, 1);
  const LONG top = rows_.top + layer * height;
  return {rows_.left, top, rows_.right, top + height};
}

std::string TimelineStrip::Describe(int x, int y) const {
  const std::int32_t t = TimeAt(x);
  // About two columns' worth of time, rounded up, so that a tick one pixel wide can be hit: 125 ms
  // when 60000 ms span 960 columns.
  const std::int32_t slack =
      static_cast<std::int32_t>(std::ceil(2 * viewLength_ / std::max<LONG>(strip_.right, 1)));
  for (std::int32_t layer = 0; layer < kRows; ++layer) {
    const Area row = RowOf(layer);
    if (y < row.top || y >= row.bottom) continue;
    // Ticks are tried before spans because Draw paints them on top.
    for (const CheckTick& tick : ticks_) {
      if (tick.layer == layer && std::abs(tick.time - t) <= slack) {
        return "layer " + std::to_string(layer) + ": " + tick.command + ", record " +
               std::to_string(tick.record) + ", " + tick.where + ", at " +
               FormatStartTime(tick.time);
      }
    }
    // Backwards, since of overlapping spans the last one drawn is the one seen. A span without an
    // end matches any time from its start on.
    for (auto span = spans_.rbegin(); span != spans_.rend(); ++span) {
      if (span->layer != layer || t < span->start || (span->end && t > *span->end)) continue;
      return "layer " + std::to_string(layer) + ": " + span->name + ", record " +
             std::to_string(span->record) + ", " + span->where + ", " +
             FormatStartTime(span->start) + " to " +
             (span->end ? FormatStartTime(*span->end) : std::string("its end"));
    }
    return {};
  }
  // Reached only when the point is in none of the rows. Commands without a layer are matched by
  // time alone.
  for (const CheckTick& tick : ticks_) {
    if (tick.layer < 0 && std::abs(tick.time - t) <= slack) {
      return tick.command + ", record " + std::to_string(tick.record) + ", " + tick.where +
             ", at " + FormatStartTime(tick.time);
    }
  }
  return {};
}

void TimelineStrip::Zoom(int steps, int x) {
  // The time under the pointer, taken before the view changes. For a view of 0 to 60000 and the
  // pointer in the middle, one step in gives a length of 48000 and a start of 30000 - 30000 * 0.8
  // = 6000, so the middle is still 30000.
  const double anchor =
      viewStart_ + (x - strip_.left) * viewLength_ / std::max<LONG>(strip_.right - strip_.left, 1);
  const double factor = std::pow(0.8, steps);
  viewLength_ = std::clamp(viewLength_ * factor, 200.0, static_cast<double>(length_));
  viewStart_ = std::clamp(anchor - (anchor - viewStart_) * factor, 0.0,
                          std::max(0.0, length_ - viewLength_));
  // Zooming all the way out clears the flag, and the next SetShow fits the view to its show again.
  zoomed_ = viewLength_ < length_;
}

// Later fills cover earlier ones, so the order is the stacking: ground, loop, beats, bars, ticks,
// waveform, and the play head over everything.
void TimelineStrip::Draw(IDirect3DDevice8* device, std::int32_t now, const Loop& loop) const {
  Fill(device, strip_.left, strip_.top, strip_.right, strip_.bottom, kGround);
  for (std::int32_t layer = 1; layer < kRows; layer += 2) {
    const Area row = RowOf(layer);
    Fill(device, row.left, row.top, row.right, row.bottom, kRowShade);
  }
  if (loop.out > loop.in) {
    Fill(device, std::max(ColumnOf(loop.in), strip_.left), strip_.top,
         std::min(ColumnOf(loop.out) + 1, strip_.right), ruler_.bottom, loop.on ? kLoop : kLoopOff);
  }
  if (tempo_) {
    // Beats when they are at least 4 pixels apart, bars always.
    const double beat = tempo_->BeatMilliseconds();
    const double pixelsPerBeat = beat * (strip_.right - strip_.left) / viewLength_;
    // Beat numbers around the view's edges: with a beat of 500 ms, an offset of 100 and a view of
    // 1000 to 3000, these are 1 and 6.
    const auto first = static_cast<std::int64_t>(std::floor((viewStart_ - tempo_->offset) / beat));
    const auto last =
        static_cast<std::int64_t>(std::ceil((viewStart_ + viewLength_ - tempo_->offset) / beat));
    // Nothing is drawn before beat 0, which lies at the tempo's offset. The cap bounds the work
    // when beats are very short against the view.
    for (std::int64_t n = std::max<std::int64_t>(first, 0); n <= last && n - first < 100000; ++n) {
      const bool bar = n % tempo_->beatsPerBar == 0;
      if (!bar && pixelsPerBeat < 4) continue;
      // Computed from n instead of adding up beats, so rounding errors do not accumulate along the
      // show.
      const LONG x = ColumnOf(tempo_->offset + static_cast<std::int64_t>(std::llround(n * beat)));
      Fill(device, x, bar ? ruler_.top : ruler_.bottom - (ruler_.bottom - ruler_.top) / 2, x + 1,
           ruler_.bottom, bar ? kBarLine : kBeatLine);
    }
  }
  for (const CheckSpan& span : spans_) {
    const Area row = RowOf(span.layer);
    const LONG left = std::max(ColumnOf(span.start), strip_.left);
    // The column of the end is included. A span with no known end runs to the strip's right edge,
    // in its own colour.
    const LONG right = span.end ? ColumnOf(*span.end) + 1 : strip_.right;
    Fill(device, left, row.top + 1, std::min(std::max(right, left + 1), strip_.right),
         row.bottom - 1, span.end ? kBar : kOpenBar);
  }
  for (const CheckTick& tick : ticks_) {
    const LONG x = ColumnOf(tick.time);
    // A negative layer means the command belongs to no row; its tick goes in the ruler.
    const Area row = tick.layer >= 0 ? RowOf(tick.layer) : Area{0, ruler_.top, 0, ruler_.bottom};
    Fill(device, x, row.top, x + 1, row.bottom, kTick);
  }
  if (!peaks_.empty()) {
    const LONG middle = (wave_.top + wave_.bottom) / 2;
    const LONG half = (wave_.bottom - wave_.top) / 2;
    for (LONG x = strip_.left; x < strip_.right; ++x) {
      // The loudest bucket under the column.
      const std::int64_t from = (TimeAt(x) - peaksStart_) / bucket_;
      // At least one bucket, even when a column covers less time than a bucket. With 10 ms buckets
      // from time 0 and 62.5 ms columns, column 0 takes buckets 0 to 5.
      const std::int64_t to =
          std::max<std::int64_t>((TimeAt(x + 1) - peaksStart_) / bucket_, from + 1);
      float peak = 0;
      for (std::int64_t b = std::max<std::int64_t>(from, 0);
           b < to && b < static_cast<std::int64_t>(peaks_.size()); ++b) {
        peak = std::max(peak, peaks_[static_cast<std::size_t>(b)]);
      }
      // A peak of 1 fills half the band on each side of the middle; one that rounds to 0 pixels
      // draws nothing.
      const auto reach = static_cast<LONG>(std::lround(peak * half));
      if (reach > 0) Fill(device, x, middle - reach, x + 1, middle + reach, kWave);
    }
  }
  const LONG head = ColumnOf(now);
  Fill(device, head, strip_.top, head + 1, strip_.bottom, kHead);
}
