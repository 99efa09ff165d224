/*
 * Supplies the desktop OpenGL form of a few calls and flags that differ between GL variants. The
 * constants tell callers which features they can rely on, and the functions wrap the GL calls
 * themselves. No state is kept here: the texture functions act on whatever is bound to
 * GL_TEXTURE_2D, even DownloadTexels, which ignores the name it is given.
 */
#include "platform/gl/gl_dialect.h"

namespace gl_dialect {

const char* const kShaderHeader = "#version 330 core\n#define VERTEX_COLOR(c) (c)\n";
const bool kDrawsFromBaseVertex = true;
const bool kTexturesIgnoreAlpha = true;
const bool kPolygonModes = true;

void VertexColorPointer(GLuint attribute, GLsizei stride, const void* offset) {
  // A colour such as 0xFF102030 lies in little-endian memory as 30 20 10 FF, which GL_BGRA reads
  // back as red 10, green 20, blue 30.
  glVertexAttribPointer(attribute, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, stride, offset);
}

void UploadTexels(GLint level, GLsizei width, GLsizei height, const void* texels) {
  glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels);
}

void ReadTexels(GLsizei width, GLsizei height, void* texels) {
  // Four-byte texels bring any row to a multiple of four, so rows are written without padding.
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, texels);
}

void DownloadTexels(GLuint, GLint level, GLsizei, GLsizei, void* texels) {
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glGetTexImage(GL_TEXTURE_2D, level, GL_BGRA, GL_UNSIGNED_BYTE, texels);
}

void IgnoreAlpha() { glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE); }

void ClearDepth(float depth) { glClearDepth(depth); }

void DepthRange(float nearest, float farthest) { glDepthRange(nearest, farthest); }

GLenum Depth32Format() { return GL_DEPTH_COMPONENT32; }

void PolygonMode(bool wireframe) {
  glPolygonMode(GL_FRONT_AND_BACK, wireframe ? GL_LINE : GL_FILL);
}

GLint CurrentPolygonMode() {
  GLint modes[2] = {GL_FILL, GL_FILL};
  glGetIntegerv(GL_POLYGON_MODE, modes);
  return modes[0];
}

// No vertex array state is disturbed: the draws bind the buffers they read.
GLenum BufferFillTarget(bool) { return GL_COPY_WRITE_BUFFER; }

void DrawElementsBaseVertex(GLenum mode, GLsizei count, GLenum type, const void* offset,
                            GLint baseVertex) {
  glDrawElementsBaseVertex(mode, count, type, offset, baseVertex);
}

}  // namespace gl_dialect
