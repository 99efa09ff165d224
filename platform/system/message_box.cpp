#include "platform/system/message_box.h"

#include <SDL.h>

#include <cstdio>

#include "platform/sdl_video_driver.h"

namespace {
bool& Shown() {
  static bool shown = true;
  return shown;
}

MessageBoxView& View() {
  static MessageBoxView view = nullptr;
  return view;
}

}  // namespace

int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type) {
  return MessageBoxWithCause(owner, text, {}, caption, type);
}

int MessageBoxWithCause(HWND, const char* text, const std::string& cause, const char* caption,
                        UINT type) {
  if (cause.empty()) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
  } else {
    std::fprintf(stderr, "%s: %s (%s)\n", caption, text, cause.c_str());
  }
  if (!Shown()) return 1;
  const bool error = (type & MB_ICONERROR) != 0;
  if (View() != nullptr && View()(caption, text, error)) return 1;
  // SDL's screenless video drivers cannot show a box, and SDL crashes trying to when one of
  // them runs (as when no screen could be reached); the text then stays on standard error alone.
  if (!ScreenlessSdlVideoDriver()) {
    const Uint32 kind = error ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
    SDL_ShowSimpleMessageBox(kind, caption, text, nullptr);
  }
  return 1;  // IDOK
}

void ShowMessageBoxes(bool shown) { Shown() = shown; }

void ShowMessageBoxesWith(MessageBoxView view) { View() = view; }
