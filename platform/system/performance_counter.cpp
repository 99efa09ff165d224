/*
 * Answers both counter calls from SDL's performance counter and returns TRUE each time; no failure
 * is reported.
 */
#include "platform/system/performance_counter.h"

#include <SDL.h>

BOOL QueryPerformanceCounter(std::int64_t* count) {
  *count = static_cast<std::int64_t>(SDL_GetPerformanceCounter());
  return TRUE;
}

BOOL QueryPerformanceFrequency(std::int64_t* frequency) {
  *frequency = static_cast<std::int64_t>(SDL_GetPerformanceFrequency());
  return TRUE;
}
