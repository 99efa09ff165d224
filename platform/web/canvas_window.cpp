/*
 * Puts the program's window onto the page's canvas. Browser callbacks push events into a
 * CanvasWindow's queue through Post, and Poll hands them out one at a time, oldest first. Hidden
 * windows register no callbacks and so get no events from the browser. The WebGL context is
 * remembered here only through a weak pointer: CreateContext returns the living one if a caller
 * still holds it and otherwise makes a new one. When that fails, it leaves a message for
 * NativeWindow::Error.
 */
#include "platform/web/canvas_window.h"

#include <emscripten/html5.h>

#include <string>

namespace {

constexpr const char* kCanvas = "#canvas";

// Set when CreateContext fails and not cleared by a later success, so it means something only
// right after a null result.
std::string& LastError() {
  static std::string error;
  return error;
}

// The canvas has one WebGL context, which every device and probe shares.
class WebGlContext final : public GlContext {
 public:
  // GL calls act on the current context, so the new one must be current before its limits are
  // read.
  explicit WebGlContext(EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context) : context_(context) {
    MakeCurrent();
    ReadLimits();
  }
  ~WebGlContext() override { emscripten_webgl_destroy_context(context_); }
  void MakeCurrent() const override {
    if (emscripten_webgl_get_current_context() != context_) {
      emscripten_webgl_make_context_current(context_);
    }
  }

 private:
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context_;
};

// Weak, so that this static does not keep the context alive: once the last holder lets go, lock()
// gives null and CreateContext starts afresh.
std::weak_ptr<GlContext>& SharedContext() {
  static std::weak_ptr<GlContext> context;
  return context;
}

EM_BOOL OnKey(int, const EmscriptenKeyboardEvent* key, void* window) {
  // The code names the physical key, whatever the keyboard layout. Returning EM_TRUE also
  // suppresses the browser's default action, such as scrolling on Space; other keys keep theirs.
  const std::string code = key->code;
  if (code == "Escape") {
    static_cast<CanvasWindow*>(window)->Post(WindowEvent::Escape);
    return EM_TRUE;
  }
  if (code == "Space") {
    static_cast<CanvasWindow*>(window)->Post(WindowEvent::Space);
    return EM_TRUE;
  }
  return EM_FALSE;
}

// Leaving full screen by the browser's own means (its Esc) ends the show as Esc does.
EM_BOOL OnFullScreen(int, const EmscriptenFullscreenChangeEvent* change, void* window) {
  // The event does not tell who asked, so leaving through SetFullScreenDesktop(false) posts Escape
  // too.
  if (!change->isFullscreen) static_cast<CanvasWindow*>(window)->Post(WindowEvent::Escape);
  return EM_FALSE;
}

}  // namespace

std::unique_ptr<NativeWindow> NativeWindow::Create(const WindowSettings& settings) {
  return std::make_unique<CanvasWindow>(settings);
}

std::string NativeWindow::Error() { return LastError(); }

std::string NativeWindow::WhyNoScreen() { return {}; }

CanvasWindow::CanvasWindow(const WindowSettings& settings) : settings_(settings) {
  // The probe's window of 16 × 16 leaves the canvas as it is.
  if (settings.mode != WindowMode::Hidden || settings.width > 16) {
    emscripten_set_canvas_element_size(kCanvas, static_cast<int>(settings.width),
                                       static_cast<int>(settings.height));
  }
  // The destructor tests the same mode; otherwise a hidden probe's end would remove the visible
  // window's callbacks.
  if (settings.mode == WindowMode::Hidden) return;
  // The browser side keeps the bare this pointer, so the destructor has to unregister it.
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, this, EM_TRUE, OnKey);
  emscripten_set_fullscreenchange_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, this, EM_FALSE,
                                           OnFullScreen);
}

CanvasWindow::~CanvasWindow() {
  if (settings_.mode == WindowMode::Hidden) return;
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, EM_TRUE, nullptr);
  emscripten_set_fullscreenchange_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_FALSE,
                                           nullptr);
  // Comes after the callbacks are removed: the change event arrives later and would reach a
  // destroyed window.
  emscripten_exit_fullscreen();
}

std::optional<WindowEvent> CanvasWindow::Poll() {
  if (events_.empty()) return std::nullopt;
  const WindowEvent event = events_.front();
  events_.pop_front();
  return event;
}

void CanvasWindow::ShowCursor(bool visible) {
  // clang-format off
  EM_ASM({ document.querySelector("#canvas").style.cursor = $0 ? "auto" : "none"; }, visible);
  // clang-format on
}

void CanvasWindow::SetFullScreenDesktop(bool on) {
  if (!on) {
    emscripten_exit_fullscreen();
    return;
  }
  EmscriptenFullscreenStrategy strategy{};
  strategy.scaleMode = EMSCRIPTEN_FULLSCREEN_SCALE_ASPECT;
  // The canvas is only stretched to the screen; its drawing buffer, and so DrawableSize, keeps the
  // size set by the constructor.
  strategy.canvasResolutionScaleMode = EMSCRIPTEN_FULLSCREEN_CANVAS_SCALE_NONE;
  strategy.filteringMode = EMSCRIPTEN_FULLSCREEN_FILTERING_DEFAULT;
  // EM_FALSE means the request is not put off until the next user gesture: made outside one, it
  // fails and the canvas stays in the page.
  emscripten_request_fullscreen_strategy(kCanvas, EM_FALSE, &strategy);
}

std::shared_ptr<GlContext> CanvasWindow::CreateContext() {
  if (auto shared = SharedContext().lock()) return shared;
  EmscriptenWebGLContextAttributes attributes;
  emscripten_webgl_init_context_attributes(&attributes);
  attributes.majorVersion = 2;
  attributes.minorVersion = 0;
  // The show draws into framebuffers of its own; the canvas only receives the finished frame.
  attributes.alpha = EM_FALSE;
  attributes.depth = EM_FALSE;
  attributes.stencil = EM_FALSE;
  attributes.antialias = EM_FALSE;
  const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context =
      emscripten_webgl_create_context(kCanvas, &attributes);
  // Handles are positive; zero or less means failure. There is no fallback to WebGL 1.
  if (context <= 0) {
    LastError() = "this browser offers no WebGL 2";
    return nullptr;
  }
  auto made = std::make_shared<WebGlContext>(context);
  SharedContext() = made;
  return made;
}

void CanvasWindow::DrawableSize(int& width, int& height) const {
  emscripten_get_canvas_element_size(kCanvas, &width, &height);
}
