// WebGL 2 lacks BGRA texels, texture swizzles, base vertices, double-precision depth calls,
// 32-bit integer depth, reading textures back and polygon modes: each is had another way here,
// with the same pictures; wireframe is drawn by the device as lines.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/gl/gl_dialect.h"

namespace gl_dialect {

const char* const kShaderHeader =
    "#version 300 es\nprecision highp float;\nprecision highp int;\n"
    "#define VERTEX_COLOR(c) ((c).bgra)\n";
const bool kDrawsFromBaseVertex = false;
const bool kTexturesIgnoreAlpha = false;
const bool kPolygonModes = false;

namespace {

// B, G, R, A to R, G, B, A and back: the same swap of the first and third bytes.
void SwapRedBlue(std::uint32_t* texels, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t t = texels[i];
    texels[i] = (t & 0xFF00FF00u) | (t & 0xFFu) << 16 | (t >> 16 & 0xFFu);
  }
}

}  // namespace

void VertexColorPointer(GLuint attribute, GLsizei stride, const void* offset) {
  glVertexAttribPointer(attribute, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, offset);
}

void UploadTexels(GLint level, GLsizei width, GLsizei height, const void* texels) {
  const auto* source = static_cast<const std::uint32_t*>(texels);
  std::vector<std::uint32_t> swapped(source, source + static_cast<std::size_t>(width) * height);
  SwapRedBlue(swapped.data(), swapped.size());
  glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               swapped.data());
}

void ReadTexels(GLsizei width, GLsizei height, void* texels) {
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, texels);
  SwapRedBlue(static_cast<std::uint32_t*>(texels), static_cast<std::size_t>(width) * height);
}

void DownloadTexels(GLuint texture, GLint level, GLsizei width, GLsizei height, void* texels) {
  GLint previous = 0;
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
  GLuint framebuffer = 0;
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
  glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, level);
  ReadTexels(width, height, texels);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
  glDeleteFramebuffers(1, &framebuffer);
}

void IgnoreAlpha() {}

void ClearDepth(float depth) { glClearDepthf(depth); }

void DepthRange(float nearest, float farthest) { glDepthRangef(nearest, farthest); }

GLenum Depth32Format() { return GL_DEPTH_COMPONENT32F; }

void PolygonMode(bool) {}

GLint CurrentPolygonMode() { return 0x1B02; }  // GL_FILL, which WebGL does not name

// WebGL keeps a buffer first bound to a copy target from ever holding indices; the indexed draws
// bind their index buffer afresh, so the vertex array's binding may change here.
GLenum BufferFillTarget(bool indices) {
  return indices ? GL_ELEMENT_ARRAY_BUFFER : GL_COPY_WRITE_BUFFER;
}

void DrawElementsBaseVertex(GLenum mode, GLsizei count, GLenum type, const void* offset, GLint) {
  glDrawElements(mode, count, type, offset);
}

}  // namespace gl_dialect
