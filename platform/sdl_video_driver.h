#pragma once
// Shared by the window and the message boxes, which both run on SDL's video subsystem.
#include <SDL2/SDL.h>

#include <cstring>

// Whether SDL runs one of its video drivers without a screen ("offscreen", "dummy"): nothing
// drawn or shown there reaches the user.
inline bool ScreenlessSdlVideoDriver() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver != nullptr &&
         (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}
