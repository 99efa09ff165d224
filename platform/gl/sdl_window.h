#pragma once

#include <SDL2/SDL.h>

#include <memory>

#include "platform/gl/gl_window.h"

// The window over SDL2, always made for OpenGL so that a device can be created on it.
class SdlWindow final : public GlWindow {
 public:
  // The SDL window is shared with the GL context made on it, so it outlives the show's handle
  // until the last resource of a device on it is gone.
  using Handle = std::shared_ptr<SDL_Window>;
  SdlWindow(Handle window, const WindowSettings& settings);
  // Takes the window off the screen at once, even while GL resources still keep it alive.
  ~SdlWindow() override;

  std::optional<WindowEvent> Poll() override;
  WindowEvent Wait() override;
  const WindowSettings& settings() const override { return settings_; }
  bool HasFocus() const override { return focused_; }
  void ShowCursor(bool visible) override;
  void SetFullScreenDesktop(bool on) override;
  PointerState Pointer() const override { return pointer_; }

  std::shared_ptr<GlContext> CreateContext() override;
  void DrawableSize(int& width, int& height) const override;
  void SwapBuffers() override;
  bool SetSwapInterval(int interval) override;
  UINT RefreshRate() const override;

  SDL_Window* handle() const { return window_.get(); }
  const Handle& shared() const { return window_; }
  void SetFocus(bool focused) { focused_ = focused; }

 private:
  std::optional<WindowEvent> Translate(const SDL_Event& event);
  void KeepPointer(int x, int y);
  void KeepModifier(const SDL_KeyboardEvent& key);

  Handle window_;
  WindowSettings settings_;
  // A new window counts as focused: hidden windows never get focus events, and a full-screen
  // window is given the focus when it appears.
  bool focused_ = true;
  PointerState pointer_;
  int shiftHeld_ = 0;  // a bit for each of the two keys
  int controlHeld_ = 0;
};

// Starts SDL's video subsystem at the first use and keeps it up for the rest of the process:
// after a shutdown and a restart SDL's X11 driver reports displays without modes.
bool SdlVideoReady();
