#pragma once

#include "stage/show_clock.h"
#include "tools/capture/capture_plan.h"

// The capture's clock: the plan's current time, for both readings of a pass; pausing does not
// apply to a capture.
class StepClock final : public ShowClock {
 public:
  explicit StepClock(const CapturePlan& plan) : plan_(plan) {}
  void Start() override {}
  std::int32_t Now() override { return plan_.current(); }
  void TogglePause() override {}

 private:
  const CapturePlan& plan_;
};
