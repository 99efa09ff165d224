#pragma once

#include <cstdint>

// The time the frame loop plays the show at: the player's real clock, or the capture tool's
// clock that steps from picture to picture.
class ShowClock {
 public:
  virtual ~ShowClock() = default;
  virtual void Start() = 0;
  virtual std::int32_t Now() = 0;
  virtual void TogglePause() = 0;
};
