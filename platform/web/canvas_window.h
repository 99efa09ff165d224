#pragma once

#include <deque>
#include <memory>

#include "platform/gl/gl_window.h"

// The show's window in a page: the canvas "#canvas", its WebGL 2 context and the page's keys.
// Full screen is the page's full screen, which only a user's gesture (the dialog's OK) can
// enter; the browser paces the frames, so swaps wait by themselves.
class CanvasWindow final : public GlWindow {
 public:
  explicit CanvasWindow(const WindowSettings& settings);
  ~CanvasWindow() override;

  std::optional<WindowEvent> Poll() override;
  // A page cannot block: nothing loses the device here, so nothing waits either.
  WindowEvent Wait() override { return WindowEvent::FocusGained; }
  const WindowSettings& settings() const override { return settings_; }
  bool HasFocus() const override { return true; }
  void ShowCursor(bool visible) override;
  void SetFullScreenDesktop(bool on) override;

  std::shared_ptr<GlContext> CreateContext() override;
  void DrawableSize(int& width, int& height) const override;
  void SwapBuffers() override {}
  bool SetSwapInterval(int) override { return true; }
  UINT RefreshRate() const override { return 60; }

  void Post(WindowEvent event) { events_.push_back(event); }

 private:
  WindowSettings settings_;
  std::deque<WindowEvent> events_;
};
