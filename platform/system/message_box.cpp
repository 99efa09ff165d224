#include "platform/system/message_box.h"

#include <SDL.h>

#include <cstdio>

namespace {
bool& Shown() {
  static bool shown = true;
  return shown;
}
}  // namespace

int MessageBoxA(HWND, const char* text, const char* caption, UINT type) {
  std::fprintf(stderr, "%s: %s\n", caption, text);
  if (Shown()) {
    const Uint32 kind = (type & MB_ICONERROR) ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
    SDL_ShowSimpleMessageBox(kind, caption, text, nullptr);
  }
  return 1;  // IDOK
}

void ShowMessageBoxes(bool shown) { Shown() = shown; }
