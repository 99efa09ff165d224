/*
 * Caches the texture size limit and recognises software renderers by name in the GL_RENDERER
 * string, which needs a current context.
 */
#include "platform/gl/gl_context.h"

#include <cstring>

void GlContext::ReadLimits() {
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize_);
  const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  software_ = renderer && (std::strstr(renderer, "llvmpipe") || std::strstr(renderer, "softpipe") ||
                           std::strstr(renderer, "swrast"));
}
