#pragma once

#include "platform/gl/gl_api.h"

// One OpenGL context on one window. The device and every resource it made share it, so the
// context lives until the last of them is gone and GL names are always deleted in it. The window
// system's part is the subclass's: SdlGlContext here, WebGlContext in a browser.
class GlContext {
 public:
  virtual ~GlContext() = default;
  GlContext(const GlContext&) = delete;
  GlContext& operator=(const GlContext&) = delete;

  virtual void MakeCurrent() const = 0;
  GLint maxTextureSize() const { return maxTextureSize_; }
  // True on renderers without a real display behind them (llvmpipe and the like), whose swap
  // does not wait for a retrace.
  bool software() const { return software_; }

  // Resources of D3DPOOL_DEFAULT that the show still holds; a device reset needs none.
  int defaultPoolResources = 0;

 protected:
  GlContext() = default;
  // Reads the context's limits; called by the subclass once its context is current.
  void ReadLimits();

 private:
  GLint maxTextureSize_ = 0;
  bool software_ = false;
};
