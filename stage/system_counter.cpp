/*
 * Forwards both counter queries to the platform's global functions, whose leading colons keep the
 * methods from calling themselves.
 */
#include "stage/system_counter.h"

#include "platform/system/performance_counter.h"

std::int64_t SystemCounter::QueryPerformanceCounter() {
  std::int64_t count = 0;
  ::QueryPerformanceCounter(&count);
  return count;
}

std::int64_t SystemCounter::QueryPerformanceFrequency() {
  std::int64_t frequency = 0;
  ::QueryPerformanceFrequency(&frequency);
  return frequency;
}
