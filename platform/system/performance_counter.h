#pragma once

#include <cstdint>

#include "platform/d3d8_types.h"

// The high-resolution counter of the machine, in ticks of QueryPerformanceFrequency per second.
BOOL QueryPerformanceCounter(std::int64_t* count);
BOOL QueryPerformanceFrequency(std::int64_t* frequency);
