#pragma once

#include "platform/gl/gl_api.h"

// The few calls whose form differs between desktop OpenGL 3.3 and WebGL 2. The device and its
// resources are the same code on both; each build links one implementation of these:
// gl/desktop_dialect.cpp or web/webgl_dialect.cpp. Texels here are 32-bit, in memory order B, G,
// R, A (D3DFMT_A8R8G8B8).
namespace gl_dialect {

// The first lines of every shader: the language version, precisions, and VERTEX_COLOR(c), which
// turns a vertex colour attribute into red, green, blue, alpha.
extern const char* const kShaderHeader;
// Whether indexed draws can start at a base vertex; without it the attributes start there.
extern const bool kDrawsFromBaseVertex;
// Whether textures without alpha read as opaque by themselves; without it the fragment shader
// makes their alpha one.
extern const bool kTexturesIgnoreAlpha;
// Whether polygons can be drawn as their edges (PolygonMode); without it the device draws the
// edges as lines, culled faces included.
extern const bool kPolygonModes;

// A vertex colour (a D3DCOLOR, bytes B, G, R, A) as a normalised four-byte attribute.
void VertexColorPointer(GLuint attribute, GLsizei stride, const void* offset);
// Fills a level of the texture bound to GL_TEXTURE_2D.
void UploadTexels(GLint level, GLsizei width, GLsizei height, const void* texels);
// Reads a rectangle of the framebuffer bound for reading, from row 0 up.
void ReadTexels(GLsizei width, GLsizei height, void* texels);
// Reads a whole level of the texture bound to GL_TEXTURE_2D.
void DownloadTexels(GLuint texture, GLint level, GLsizei width, GLsizei height, void* texels);
// Makes the bound texture read as opaque, where kTexturesIgnoreAlpha.
void IgnoreAlpha();
void ClearDepth(float depth);
void DepthRange(float nearest, float farthest);
// The internal format of 32-bit depth.
GLenum Depth32Format();
// Draws triangles as their edges; where that cannot be had, as filled triangles.
void PolygonMode(bool wireframe);
// GL_LINE or GL_FILL, as polygons are drawn now.
GLint CurrentPolygonMode();
// The target a vertex or index buffer is bound to while it is filled.
GLenum BufferFillTarget(bool indices);
void DrawElementsBaseVertex(GLenum mode, GLsizei count, GLenum type, const void* offset,
                            GLint baseVertex);

}  // namespace gl_dialect
