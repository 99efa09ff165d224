#include "stage/clock.h"

#include <algorithm>

namespace {
// Differences of 32-bit counter values, wrapping as the counter's low bits do.
std::int32_t Minus(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
}  // namespace

std::int32_t Clock::CounterMilliseconds() {
  return static_cast<std::int32_t>(
      static_cast<std::uint32_t>(counter_.QueryPerformanceCounter() / ticksPerMillisecond_));
}

void Clock::Start() {
  paused_ = false;
  last_ = 0;
  const std::int64_t reading = counter_.QueryPerformanceCounter();
  // A counter slower than 1 kHz would give 0 ticks per millisecond; its ticks then count as
  // milliseconds, so the clock runs slow instead of failing.
  ticksPerMillisecond_ = std::max<std::int64_t>(counter_.QueryPerformanceFrequency() / 1000, 1);
  base_ = static_cast<std::int32_t>(static_cast<std::uint32_t>(reading / ticksPerMillisecond_));
}

std::int32_t Clock::Now() {
  if (paused_) return last_;
  const std::int32_t music = music_.Time();
  const std::int32_t counter = CounterMilliseconds();
  if (music == -1) {
    last_ = Minus(counter, base_);
    return last_;
  }
  // The music is master; re-anchoring on every reading lets the counter take over from exactly
  // the music's time when the music goes away.
  base_ = Minus(counter, music);
  last_ = music;
  return music;
}

void Clock::TogglePause() {
  music_.SetPaused(!paused_);
  paused_ = !paused_;
  // Resuming continues from the frozen time instead of jumping over the pause.
  if (!paused_) base_ = Minus(CounterMilliseconds(), last_);
}
