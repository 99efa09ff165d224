/*
 * Makes an SDL window's OpenGL context, current from construction so that its limits can be read,
 * and deletes it at the end.
 */
#include "platform/gl/sdl_gl_context.h"

std::shared_ptr<GlContext> SdlGlContext::Create(std::shared_ptr<SDL_Window> window) {
  SDL_GLContext context = SDL_GL_CreateContext(window.get());
  if (!context) return nullptr;
  return std::shared_ptr<GlContext>(new SdlGlContext(std::move(window), context));
}

SdlGlContext::SdlGlContext(std::shared_ptr<SDL_Window> window, SDL_GLContext context)
    : window_(std::move(window)), context_(context) {
  MakeCurrent();
  ReadLimits();
}

// Runs before window_ is let go, so the window is still there.
SdlGlContext::~SdlGlContext() { SDL_GL_DeleteContext(context_); }

void SdlGlContext::MakeCurrent() const {
  if (SDL_GL_GetCurrentContext() != context_) SDL_GL_MakeCurrent(window_.get(), context_);
}
