#pragma once

#include <SDL2/SDL.h>

#include <memory>

#include "platform/gl/gl_context.h"

// The OpenGL context of an SDL window; it keeps the window alive until the last GL resource is
// gone.
class SdlGlContext final : public GlContext {
 public:
  static std::shared_ptr<GlContext> Create(std::shared_ptr<SDL_Window> window);
  ~SdlGlContext() override;

  void MakeCurrent() const override;

 private:
  SdlGlContext(std::shared_ptr<SDL_Window> window, SDL_GLContext context);

  std::shared_ptr<SDL_Window> window_;
  SDL_GLContext context_;
};
