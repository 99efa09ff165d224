// Message boxes and the counter in a browser: a box is the page's failure panel, which shows the
// text in place of the canvas; the counter is performance.now() in microseconds.
#include <emscripten/emscripten.h>

#include <cstdio>

#include "platform/system/message_box.h"
#include "platform/system/performance_counter.h"

namespace {

bool& Shown() {
  static bool shown = true;
  return shown;
}

// clang-format off
EM_JS(void, ShowFailure, (const char* caption, const char* text), {
  if (Module.demoShowFailure) Module.demoShowFailure(UTF8ToString(caption), UTF8ToString(text));
});
// clang-format on

}  // namespace

int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type) {
  return MessageBoxWithCause(owner, text, {}, caption, type);
}

int MessageBoxWithCause(HWND, const char* text, const std::string& cause, const char* caption,
                        UINT) {
  if (cause.empty()) {
    std::fprintf(stderr, "%s: %s\n", caption, text);
  } else {
    std::fprintf(stderr, "%s: %s (%s)\n", caption, text, cause.c_str());
  }
  if (Shown()) ShowFailure(caption, text);
  return 1;  // IDOK
}

void ShowMessageBoxes(bool shown) { Shown() = shown; }

BOOL QueryPerformanceCounter(std::int64_t* count) {
  *count = static_cast<std::int64_t>(emscripten_get_now() * 1000.0);
  return TRUE;
}

BOOL QueryPerformanceFrequency(std::int64_t* frequency) {
  *frequency = 1000000;
  return TRUE;
}
