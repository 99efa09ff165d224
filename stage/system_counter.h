/*
 * Gives clock code the machine's real counter behind the PerformanceCounter interface.
 */
#pragma once

#include "stage/clock_sources.h"

// The machine's high-resolution counter.
class SystemCounter final : public PerformanceCounter {
 public:
  std::int64_t QueryPerformanceCounter() override;
  std::int64_t QueryPerformanceFrequency() override;
};
