#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// A show's beat grid, from the `tempo BPM [OFFSET [BEATS_PER_BAR]]` line of its timeline: bar 1
// beat 1 falls at OFFSET milliseconds, and beats follow every 60000 / BPM milliseconds. Times
// written `@BAR.BEAT` (`@17.3`: bar 17, beat 3), `@BAR` or `@BAR.BEAT+MS` compile to
// milliseconds on it, rounded to the nearest.
struct Tempo {
  double beatsPerMinute = 120;
  std::int32_t offset = 0;  // milliseconds of bar 1, beat 1
  std::int32_t beatsPerBar = 4;

  double BeatMilliseconds() const { return 60000.0 / beatsPerMinute; }
  // The milliseconds of a bar and beat, both counted from 1; beyond the 32-bit range, its end.
  std::int64_t At(std::int64_t bar, std::int64_t beat) const;
  // "@17.3" for a time on a beat, "@17.3+120" for one 120 ms after it; bars before the first
  // are 0 and below.
  std::string BarBeat(std::int32_t milliseconds) const;
  // The nearest beat to a time.
  std::int32_t NearestBeat(std::int32_t milliseconds) const;
};

// `@BAR[.BEAT][+MS]` on the tempo; throws SyntaxError for another form.
std::int64_t ParseBarBeat(std::string_view word, const Tempo& tempo);
