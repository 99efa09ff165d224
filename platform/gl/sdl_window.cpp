#include "platform/gl/sdl_window.h"

#include <cstdlib>
#include <filesystem>

#include "platform/gl/sdl_gl_context.h"
#include "platform/gl/window_icon.h"
#include "platform/sdl_video_driver.h"
#include "platform/system/stop_signals.h"
#include "platform/testing.h"

namespace {

// The display the environment names, X's before Wayland's; null when it names none.
const char* NamedDisplay() {
  const char* x = std::getenv("DISPLAY");
  if (x != nullptr && *x != '\0') return x;
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return wayland != nullptr && *wayland != '\0' ? wayland : nullptr;
}

// Whether the Wayland display named has its socket where the client library looks: without it
// every try to connect fails, and the library says "XDG_RUNTIME_DIR is invalid or not set" on
// standard error each time.
bool WaylandSocketThere() {
  const char* name = std::getenv("WAYLAND_DISPLAY");
  if (name == nullptr || *name == '\0') return false;
  std::filesystem::path socket = name;
  if (!socket.is_absolute()) {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime == nullptr || *runtime != '/') return false;
    socket = std::filesystem::path(runtime) / socket;
  }
  std::error_code error;
  return std::filesystem::is_socket(socket, error);
}

bool ScreenExpected() { return std::getenv("SDL_VIDEODRIVER") == nullptr && NamedDisplay(); }

// Why SDL's video could not start, kept from the moment it failed.
std::string& VideoStartError() {
  static std::string error;
  return error;
}

// A busy X server now and then refuses a connection; SDL then settles on its screenless driver
// and a show would play unseen. Where a screen is named, it gets a few more tries first. Where
// Wayland cannot be there (not named, or its socket missing), those tries ask for X alone: SDL's
// other drivers fail there anyway, and the Wayland client library would complain on standard
// error at every try. The last try takes whatever SDL finds, Wayland only where it can be there.
bool InitVideo() {
  constexpr int kAttempts = 20;
  const bool wayland = WaylandSocketThere();
  for (int attempt = 1;; ++attempt) {
    const bool last = attempt == kAttempts || !ScreenExpected();
    if (!wayland && std::getenv("SDL_VIDEODRIVER") == nullptr) {
      SDL_SetHint(SDL_HINT_VIDEODRIVER, last ? "x11,kmsdrm,offscreen,dummy" : "x11");
    } else {
      SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      if (!last) {
        SDL_Delay(50);
        continue;
      }
      VideoStartError() = SDL_GetError();
      return false;
    }
    if (last || !ScreenlessSdlVideoDriver()) return true;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Delay(50);
  }
}

}  // namespace

bool SdlVideoReady() {
  static const bool ready = InitVideo();
  return ready;
}

std::shared_ptr<GlContext> SdlWindow::CreateContext() { return SdlGlContext::Create(window_); }

void SdlWindow::DrawableSize(int& width, int& height) const {
  SDL_GL_GetDrawableSize(window_.get(), &width, &height);
}

void SdlWindow::SwapBuffers() { SDL_GL_SwapWindow(window_.get()); }

bool SdlWindow::SetSwapInterval(int interval) { return SDL_GL_SetSwapInterval(interval) == 0; }

UINT SdlWindow::RefreshRate() const {
  SDL_DisplayMode mode{};
  if (SDL_GetWindowDisplayMode(window_.get(), &mode) != 0) return 0;
  return static_cast<UINT>(mode.refresh_rate);
}

namespace {

// Every window asks for the same context kind, so any device can be made on any window.
void RequestCoreContext() {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // The show draws into off-screen framebuffers; the window only receives the finished frame.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
}

// Where a new window goes on its display. A full-screen one starts at the display's top left:
// SDL would centre it in the display's mode of the moment, and when the show's mode is smaller
// nothing moves it to the corner of the display after the switch (X without a window manager),
// so it would hang over the edge or onto the next screen. Others are centred on their display.
SDL_Point WindowPosition(const WindowSettings& settings) {
  const int display = static_cast<int>(settings.display);
  SDL_Rect bounds{};
  if (settings.mode == WindowMode::FullScreen && SDL_GetDisplayBounds(display, &bounds) == 0) {
    return {bounds.x, bounds.y};
  }
  const int undefined = static_cast<int>(SDL_WINDOWPOS_UNDEFINED_DISPLAY(settings.display));
  return {undefined, undefined};
}

}  // namespace

std::unique_ptr<NativeWindow> NativeWindow::Create(const WindowSettings& settings) {
  if (!SdlVideoReady()) {
    SDL_SetError("%s", WhyNoScreen().c_str());
    return nullptr;
  }
  RequestCoreContext();
  Uint32 flags = SDL_WINDOW_OPENGL;
  if (settings.mode == WindowMode::Hidden) flags |= SDL_WINDOW_HIDDEN;
  if (settings.mode == WindowMode::FullScreen) flags |= SDL_WINDOW_FULLSCREEN;
  if (settings.resizable) flags |= SDL_WINDOW_RESIZABLE;
  const SDL_Point position = WindowPosition(settings);
  SDL_Window* window =
      SDL_CreateWindow(settings.title.c_str(), position.x, position.y,
                       static_cast<int>(settings.width), static_cast<int>(settings.height), flags);
  if (!window) return nullptr;
  if (SDL_Surface* icon = SDL_LoadBMP_RW(SDL_RWFromConstMem(kWindowIcon, sizeof kWindowIcon), 1)) {
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
  }
  // No screen saver or monitor power-down while the show runs.
  SDL_DisableScreenSaver();
  if (settings.mode == WindowMode::FullScreen) {
    SDL_DisplayMode wanted{};
    wanted.w = static_cast<int>(settings.width);
    wanted.h = static_cast<int>(settings.height);
    wanted.refresh_rate = static_cast<int>(settings.refreshRate);
    SDL_DisplayMode closest{};
    if (SDL_GetClosestDisplayMode(static_cast<int>(settings.display), &wanted, &closest)) {
      SDL_SetWindowDisplayMode(window, &closest);
    }
  }
  SdlWindow::Handle handle(window, SDL_DestroyWindow);
  // What SDL says from here on is about the device's OpenGL context, which comes next.
  SDL_ClearError();
  return std::make_unique<SdlWindow>(std::move(handle), settings);
}

std::string NativeWindow::Error() { return SDL_GetError(); }

std::string NativeWindow::WhyNoScreen() {
  if (!SdlVideoReady()) return "the window system cannot start: " + VideoStartError();
  if (!ScreenlessSdlVideoDriver()) return {};
  if (const char* forced = std::getenv("SDL_VIDEODRIVER")) {
    return std::string("SDL_VIDEODRIVER=") + forced + " shows nothing on a screen";
  }
  const char* named = NamedDisplay();
  if (named == nullptr) return "no display named: DISPLAY and WAYLAND_DISPLAY are not set";
  return std::string("the display ") + named + " cannot be reached or refused the connection";
}

SdlWindow::SdlWindow(Handle window, const WindowSettings& settings)
    : window_(std::move(window)), settings_(settings) {}

SdlWindow::~SdlWindow() {
  if (window_.use_count() == 1) return;
  SDL_SetWindowFullscreen(window_.get(), 0);
  SDL_HideWindow(window_.get());
}

std::optional<WindowEvent> SdlWindow::Poll() {
  // A stop signal closes the window, as SDL's own handling of SIGINT and SIGTERM did.
  if (StopRequested()) return WindowEvent::Close;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (auto translated = Translate(event)) return translated;
  }
  return std::nullopt;
}

WindowEvent SdlWindow::Wait() {
  // In slices, so that a stop signal, which wakes no event queue, is seen within a tenth.
  constexpr int kSliceMilliseconds = 100;
  SDL_Event event;
  while (!StopRequested()) {
    if (!SDL_WaitEventTimeout(&event, kSliceMilliseconds)) continue;
    if (auto translated = Translate(event)) return *translated;
  }
  return WindowEvent::Close;
}

void SdlWindow::ShowCursor(bool visible) { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

void SdlWindow::SetFullScreenDesktop(bool on) {
  SDL_SetWindowFullscreen(window_.get(), on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

namespace {

// The preview's keys; none for any other key.
std::optional<WindowEvent> PreviewKey(const SDL_Keysym& key) {
  const bool shift = (key.mod & KMOD_SHIFT) != 0;
  switch (key.sym) {
    case SDLK_LEFT:
      return shift ? WindowEvent::ShiftLeft : WindowEvent::Left;
    case SDLK_RIGHT:
      return shift ? WindowEvent::ShiftRight : WindowEvent::Right;
    case SDLK_HOME:
      return WindowEvent::Home;
    case SDLK_COMMA:
      return WindowEvent::Comma;
    case SDLK_PERIOD:
      return WindowEvent::Period;
    case SDLK_f:
      return WindowEvent::KeyF;
    case SDLK_r:
      return WindowEvent::KeyR;
    case SDLK_s:
      return WindowEvent::KeyS;
    case SDLK_t:
      return WindowEvent::KeyT;
    case SDLK_l:
      return WindowEvent::KeyL;
    case SDLK_TAB:
      return WindowEvent::Tab;
    case SDLK_LEFTBRACKET:
      return WindowEvent::BracketLeft;
    case SDLK_RIGHTBRACKET:
      return WindowEvent::BracketRight;
    case SDLK_MINUS:
    case SDLK_KP_MINUS:
      return WindowEvent::Minus;
    case SDLK_EQUALS:
    case SDLK_PLUS:
    case SDLK_KP_PLUS:
      return WindowEvent::Equals;
    default:
      return std::nullopt;
  }
}

}  // namespace

void SdlWindow::KeepPointer(int x, int y) {
  // The modifiers as the key events before this one left them: SDL's own state already holds
  // every event it has read from the window system, later ones included.
  pointer_.x = x;
  pointer_.y = y;
  pointer_.shift = shiftHeld_ != 0;
  pointer_.control = controlHeld_ != 0;
  SDL_GetWindowSize(window_.get(), &pointer_.windowWidth, &pointer_.windowHeight);
}

void SdlWindow::KeepModifier(const SDL_KeyboardEvent& key) {
  const bool down = key.type == SDL_KEYDOWN;
  const auto hold = [down](int& held, unsigned bit) {
    held = down ? held | static_cast<int>(bit) : held & ~static_cast<int>(bit);
  };
  switch (key.keysym.sym) {
    case SDLK_LSHIFT:
      return hold(shiftHeld_, 1);
    case SDLK_RSHIFT:
      return hold(shiftHeld_, 2);
    case SDLK_LCTRL:
      return hold(controlHeld_, 1);
    case SDLK_RCTRL:
      return hold(controlHeld_, 2);
    default:
      return;
  }
}

std::optional<WindowEvent> SdlWindow::Translate(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYUP:
      KeepModifier(event.key);
      return std::nullopt;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (event.button.button != SDL_BUTTON_LEFT) return std::nullopt;
      KeepPointer(event.button.x, event.button.y);
      return event.type == SDL_MOUSEBUTTONDOWN ? WindowEvent::PointerDown : WindowEvent::PointerUp;
    case SDL_MOUSEMOTION:
      KeepPointer(event.motion.x, event.motion.y);
      return WindowEvent::PointerMove;
    case SDL_MOUSEWHEEL: {
      if (event.wheel.y == 0) return std::nullopt;
      int x = 0, y = 0;
      SDL_GetMouseState(&x, &y);
      KeepPointer(x, y);
      return event.wheel.y > 0 ? WindowEvent::WheelUp : WindowEvent::WheelDown;
    }
    case SDL_QUIT:
      return WindowEvent::Close;
    case SDL_KEYDOWN:
      KeepModifier(event.key);
      if (event.key.keysym.sym == SDLK_ESCAPE) return WindowEvent::Escape;
      // Every press of space toggles the pause, those of a held key's auto-repeat included.
      if (event.key.keysym.sym == SDLK_SPACE) return WindowEvent::Space;
      return PreviewKey(event.key.keysym);
    case SDL_WINDOWEVENT:
      if (event.window.windowID != SDL_GetWindowID(window_.get())) return std::nullopt;
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) return WindowEvent::Close;
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        focused_ = false;
        // Keys let go elsewhere send no event here.
        shiftHeld_ = controlHeld_ = 0;
        return WindowEvent::FocusLost;
      }
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
        focused_ = true;
        return WindowEvent::FocusGained;
      }
      return std::nullopt;
    default:
      return std::nullopt;
  }
}

void platform_testing::QueueWindowEvent(WindowEvent kind, HWND window) {
  SDL_Event event{};
  if (kind == WindowEvent::Escape) {
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = SDLK_ESCAPE;
  } else {
    auto* sdl = dynamic_cast<SdlWindow*>(window);
    if (sdl == nullptr) return;
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = SDL_GetWindowID(sdl->handle());
    event.window.event = kind == WindowEvent::FocusLost     ? SDL_WINDOWEVENT_FOCUS_LOST
                         : kind == WindowEvent::FocusGained ? SDL_WINDOWEVENT_FOCUS_GAINED
                                                            : SDL_WINDOWEVENT_CLOSE;
  }
  SDL_PushEvent(&event);
}

std::uint32_t platform_testing::WindowSystemId(HWND window) {
  auto* sdl = dynamic_cast<SdlWindow*>(window);
  return sdl != nullptr ? SDL_GetWindowID(sdl->handle()) : 0;
}

platform_testing::WindowSystemState platform_testing::WindowSystemStateOf(std::uint32_t id) {
  SDL_Window* window = SDL_GetWindowFromID(id);
  if (window == nullptr) return WindowSystemState::Gone;
  return (SDL_GetWindowFlags(window) & SDL_WINDOW_HIDDEN) != 0 ? WindowSystemState::Hidden
                                                               : WindowSystemState::Shown;
}

void platform_testing::SetWindowFocus(HWND window, bool focused) {
  if (auto* sdl = dynamic_cast<SdlWindow*>(window)) sdl->SetFocus(focused);
}
