#pragma once

#include <memory>

#include "platform/gl/gl_context.h"
#include "platform/window.h"

// A window the GL device presents to: SDL's on the desktop, the page's canvas in a browser.
class GlWindow : public NativeWindow {
 public:
  // The OpenGL context on the window; null when none can be made (the reason in Error()).
  virtual std::shared_ptr<GlContext> CreateContext() = 0;
  // The size of the window's own framebuffer in pixels.
  virtual void DrawableSize(int& width, int& height) const = 0;
  virtual void SwapBuffers() = 0;
  // Makes swaps wait for the display's retrace (1) or not (0); false when the driver cannot.
  virtual bool SetSwapInterval(int interval) = 0;
  // The refresh rate of the window's display in Hz, 0 when unknown.
  virtual UINT RefreshRate() const = 0;
};
