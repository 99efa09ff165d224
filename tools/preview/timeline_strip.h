#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/d3dx8.h"
#include "tools/script_text/tempo.h"
#include "tools/show_check/show_check.h"

// The preview's timeline: a strip along the bottom of the window with one row per layer, each
// effect a bar from its start to its end and each other command a tick, the music's loudness
// as a waveform, bars and beats of the tempo, the loop and the play head. It maps the pointer
// to show times and names what lies under it. It draws with the device's clears alone, so it
// leaves no render state behind for the show's next frame.
class TimelineStrip {
 public:
  // The loop section, when one is marked.
  struct Loop {
    std::int32_t in = 0;
    std::int32_t out = 0;
    bool on = false;
  };

  // What the check found of the show, and its length (the end of the view when unzoomed).
  void SetShow(const CheckReport& report, std::optional<Tempo> tempo);
  // The music's peak loudness from 0 to 1 for each bucketMs of show time from start on.
  void SetWaveform(std::vector<float> peaks, std::int32_t start, std::int32_t bucketMs);

  // Where the strip lies in a back buffer of that size.
  void Place(UINT width, UINT height);
  bool Contains(int x, int y) const;
  // The show time at back-buffer column x, within the view.
  std::int32_t TimeAt(int x) const;
  // The effect or command under the point, "layer 3: Scroll, record 12, timeline.txt:24,
  // 0:36.000 to 0:54.525"; empty over nothing.
  std::string Describe(int x, int y) const;
  // The wheel: in (steps > 0) or out, keeping the time under column x where it is.
  void Zoom(int steps, int x);

  void Draw(IDirect3DDevice8* device, std::int32_t now, const Loop& loop) const;

  const std::optional<Tempo>& tempo() const { return tempo_; }
  std::int32_t length() const { return length_; }

 private:
  struct Area {
    LONG left = 0, top = 0, right = 0, bottom = 0;
  };
  LONG ColumnOf(std::int64_t t) const;
  Area RowOf(std::int32_t layer) const;

  std::vector<CheckSpan> spans_;
  std::vector<CheckTick> ticks_;
  std::optional<Tempo> tempo_;
  std::int32_t length_ = 1000;
  std::vector<float> peaks_;
  std::int32_t peaksStart_ = 0;
  std::int32_t bucket_ = 10;
  // The view, in show milliseconds.
  double viewStart_ = 0;
  double viewLength_ = 1000;
  bool zoomed_ = false;
  Area strip_, ruler_, rows_, wave_;
};
