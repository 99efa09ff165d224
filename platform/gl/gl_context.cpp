/*
 * Wraps one SDL OpenGL context, reads its texture limit and renderer name once, and deletes it
 * when the last shared owner lets go.
 */
#include "platform/gl/gl_context.h"

#include <cstring>

std::shared_ptr<GlContext> GlContext::Create(std::shared_ptr<SDL_Window> window) {
  SDL_GLContext context = SDL_GL_CreateContext(window.get());
  if (!context) return nullptr;
  return std::shared_ptr<GlContext>(new GlContext(std::move(window), context));
}

GlContext::GlContext(std::shared_ptr<SDL_Window> window, SDL_GLContext context)
    : window_(std::move(window)), context_(context) {
  // The queries below answer for the current context, so this comes first; the renderer string is
  // checked because glGetString may return null.
  MakeCurrent();
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize_);
  const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  software_ = renderer && (std::strstr(renderer, "llvmpipe") || std::strstr(renderer, "softpipe") ||
                           std::strstr(renderer, "swrast"));
}

GlContext::~GlContext() { SDL_GL_DeleteContext(context_); }

void GlContext::MakeCurrent() const {
  if (SDL_GL_GetCurrentContext() != context_) SDL_GL_MakeCurrent(window_.get(), context_);
}
