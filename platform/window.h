#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/d3d8_types.h"

// What the show reacts to from its window.
enum class WindowEvent {
  Close,
  Escape,
  Space,
  FocusLost,
  FocusGained,
  // Keys that only the preview gives a meaning; the player ignores them.
  Left,
  Right,
  ShiftLeft,
  ShiftRight,
  Home,
  Comma,
  Period,
  KeyF,
  KeyR,
  KeyS,
  KeyT,
  KeyL,
  Tab,
  BracketLeft,
  BracketRight,
  Minus,
  Equals,
  // The pointer: the left button pressed and released, a move, the wheel turned; where it is
  // and which modifiers are held is in NativeWindow::Pointer().
  PointerDown,
  PointerUp,
  PointerMove,
  WheelUp,
  WheelDown,
};

// Where the pointer was at the latest pointer event, in window pixels from the top left.
struct PointerState {
  int x = 0;
  int y = 0;
  bool shift = false;
  bool control = false;
  int windowWidth = 0;  // of the window then, to scale to its back buffer
  int windowHeight = 0;
};

// How a window is shown: full screen in a display mode, in a frame on the desktop, or hidden for
// off-screen work (captures and tests draw into the device's off-screen back buffer).
enum class WindowMode { FullScreen, Windowed, Hidden };

struct WindowSettings {
  std::string title;
  UINT display = 0;  // adapter ordinal
  UINT width = 0;
  UINT height = 0;
  UINT refreshRate = 0;  // 0: the display's default for that size
  WindowMode mode = WindowMode::Hidden;
  bool resizable = false;  // a window in a frame that the user may resize
};

// The show's one top-level window, the focus window of the device.
class NativeWindow {
 public:
  virtual ~NativeWindow() = default;

  // Null when the window cannot be made; the reason is in Error().
  static std::unique_ptr<NativeWindow> Create(const WindowSettings& settings);
  // Why the latest window, or the OpenGL context of a device on it, could not be made: the
  // window system's own words, empty when it gave none.
  static std::string Error();
  // Why no window can reach a screen here (no display named, the display refused, the window
  // system cannot start); empty when a screen is there.
  static std::string WhyNoScreen();

  // The next event of the window, or none when the queue is empty.
  virtual std::optional<WindowEvent> Poll() = 0;
  // Blocks until the next event arrives.
  virtual WindowEvent Wait() = 0;

  virtual const WindowSettings& settings() const = 0;
  virtual bool HasFocus() const = 0;
  virtual void ShowCursor(bool visible) = 0;
  // Turns a window in a frame into one that covers its screen at the desktop's mode, or back.
  virtual void SetFullScreenDesktop(bool on) = 0;
  // The pointer at the latest pointer event; windows without one keep it at the origin.
  virtual PointerState Pointer() const { return {}; }
};
