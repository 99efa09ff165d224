#pragma once

#include <cstdint>

// The high-resolution counter the show clock runs on.
class PerformanceCounter {
 public:
  virtual ~PerformanceCounter() = default;
  virtual std::int64_t QueryPerformanceCounter() = 0;
  virtual std::int64_t QueryPerformanceFrequency() = 0;
};

// What the clock needs of the music: its time, and pausing it together with the picture.
class MusicTime {
 public:
  virtual ~MusicTime() = default;
  // Milliseconds of show time the music has reached, or -1 when no music plays.
  virtual std::int32_t Time() = 0;
  virtual void SetPaused(bool pause) = 0;
};
