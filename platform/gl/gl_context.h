#pragma once

#include <SDL2/SDL.h>

#include <memory>

#include "platform/gl/gl_api.h"

// One OpenGL context on one window. The device and every resource it made share it, so the
// context lives until the last of them is gone and GL names are always deleted in it.
class GlContext {
 public:
  static std::shared_ptr<GlContext> Create(std::shared_ptr<SDL_Window> window);
  ~GlContext();
  GlContext(const GlContext&) = delete;
  GlContext& operator=(const GlContext&) = delete;

  void MakeCurrent() const;
  SDL_Window* window() const { return window_.get(); }
  GLint maxTextureSize() const { return maxTextureSize_; }
  // True on renderers without a real display behind them (llvmpipe and the like), whose swap
  // does not wait for a retrace.
  bool software() const { return software_; }

  // Resources of D3DPOOL_DEFAULT that the show still holds; a device reset needs none.
  int defaultPoolResources = 0;

 private:
  GlContext(std::shared_ptr<SDL_Window> window, SDL_GLContext context);

  std::shared_ptr<SDL_Window> window_;
  SDL_GLContext context_;
  GLint maxTextureSize_ = 0;
  bool software_ = false;
};
