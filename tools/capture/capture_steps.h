#pragma once

#include <cstdint>
#include <optional>

#include "stage/show_clock.h"

// The capture's clock: the show times it draws, one pass of the frame loop each, and which of
// them it writes. Pausing does not apply to a capture.
class CaptureSteps : public ShowClock {
 public:
  void Start() override {}
  void TogglePause() override {}

  // The show time of the pass under way, as the clock last read it.
  virtual std::int32_t current() const = 0;
  // Goes on to the next pass.
  virtual void Advance() = 0;
  virtual bool Writes(std::int32_t time) const = 0;
  // True once the last time that is to be written has been drawn.
  virtual bool Done() const = 0;
  // The last time written, when it is known.
  virtual std::optional<std::int32_t> Last() const = 0;
};
