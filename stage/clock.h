#pragma once

#include <cstdint>

#include "stage/clock_sources.h"
#include "stage/show_clock.h"

// The show time in milliseconds since the frame loop started. It runs on the performance
// counter, but while music plays the music is the master and the counter reckoning is kept
// aligned with it, so that time goes on seamlessly when the music stops. Counter-millisecond
// values keep only their low 32 bits; show times are their differences modulo 2^32.
class Clock final : public ShowClock {
 public:
  Clock(PerformanceCounter& counter, MusicTime& music) : counter_(counter), music_(music) {}

  void Start() override;
  std::int32_t Now() override;
  void TogglePause() override;

  bool paused() const { return paused_; }

 private:
  std::int32_t CounterMilliseconds();

  PerformanceCounter& counter_;
  MusicTime& music_;
  std::int32_t base_ = 0;
  std::int64_t ticksPerMillisecond_ = 1;
  bool paused_ = false;
  std::int32_t last_ = 0;
};
