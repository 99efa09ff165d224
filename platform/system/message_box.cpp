#include "platform/system/message_box.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>

namespace {
bool& Shown() {
  static bool shown = true;
  return shown;
}

// SDL's screenless video drivers cannot show a box, and SDL crashes trying to when one of them
// runs (as when no screen could be reached); the text then stays on standard error alone.
bool ScreenForBoxes() {
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver == nullptr ||
         (std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0);
}
}  // namespace

int MessageBoxA(HWND, const char* text, const char* caption, UINT type) {
  std::fprintf(stderr, "%s: %s\n", caption, text);
  if (Shown() && ScreenForBoxes()) {
    const Uint32 kind = (type & MB_ICONERROR) ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
    SDL_ShowSimpleMessageBox(kind, caption, text, nullptr);
  }
  return 1;  // IDOK
}

void ShowMessageBoxes(bool shown) { Shown() = shown; }
