#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "platform/gl/gl_api.h"

// A record of everything the device hands OpenGL, written for the frames benchmark, which
// replays it with plain OpenGL calls: textures, renderbuffers and buffers as they are made,
// filled and deleted, the uniform block at every upload, every clear and draw with the state
// OpenGL holds at that moment, every read-back and the end of every frame. Names are the
// device's own GL names; a name can come back after it was deleted. Off unless
// platform_testing::TraceDraws names a file.
//
// The file is a sequence of events, each a DrawTraceEvent tag of 4 bytes and its fields, all
// little-endian as the machine writes them:
//   TextureImage     name level width height, then width * height BGRA texels
//   TextureParams    name maxLevel opaque (alpha reads as 1)
//   TextureDeleted   name
//   Renderbuffer     name internalFormat width height
//   RenderbufferDeleted name
//   BufferData       name size hasData, then size bytes if hasData
//   BufferSubData    name offset size, then size bytes
//   BufferDeleted    name
//   UniformBlock     size, then size bytes
//   Clear            DrawTraceState mask
//   DrawArrays       DrawTraceState mode first count
//   DrawElements     DrawTraceState mode count type offset baseVertex
//   ReadBack         texture width height
//   FrameEnd         (no fields)
enum class DrawTraceEvent : std::uint32_t {
  TextureImage = 1,
  TextureParams,
  TextureDeleted,
  Renderbuffer,
  RenderbufferDeleted,
  BufferData,
  BufferSubData,
  BufferDeleted,
  UniformBlock,
  Clear,
  DrawArrays,
  DrawElements,
  ReadBack,
  FrameEnd,
};

inline constexpr int kTracedAttributes = 5;

// The OpenGL state a clear or a draw runs in, as read back from OpenGL.
struct DrawTraceState {
  std::uint32_t colorTexture, colorLevel, depthRenderbuffer, stencilRenderbuffer;
  std::int32_t viewport[4];
  float depthRange[2];
  std::int32_t scissorTest, scissor[4];
  float clearColor[4];
  float clearDepth;
  std::int32_t clearStencil;
  std::int32_t depthTest, depthMask, depthFunc;
  std::int32_t blend, blendSource, blendDestination, blendSourceAlpha, blendDestinationAlpha;
  std::int32_t cullFace, cullMode, polygonMode;
  // Stage 0's texture and how it is sampled (from the sampler object, or from the texture when
  // none is bound).
  std::uint32_t texture;
  std::int32_t minFilter, magFilter, wrapS, wrapT;
  struct Attribute {
    std::int32_t enabled, size, type, normalized, stride;
    std::uint32_t buffer;
    std::uint64_t offset;
    float current[4];  // the value of a disabled attribute
  } attributes[kTracedAttributes];
  std::uint32_t elementBuffer;
};

class DrawTrace {
 public:
  // The trace being written, or null.
  static DrawTrace* Active();
  // Starts writing to path (false when it cannot be opened), or stops with an empty path.
  static bool Open(const std::string& path);

  void TextureImage(GLuint name, GLint level, GLsizei width, GLsizei height, const void* texels);
  void TextureParams(GLuint name, GLint maxLevel, bool opaque);
  void TextureDeleted(GLuint name);
  void Renderbuffer(GLuint name, GLenum internalFormat, GLsizei width, GLsizei height);
  void RenderbufferDeleted(GLuint name);
  void BufferData(GLuint name, std::size_t size, const void* data);
  void BufferSubData(GLuint name, std::size_t offset, std::size_t size, const void* data);
  void BufferDeleted(GLuint name);
  void UniformBlock(const void* data, std::size_t size);
  void Clear(GLbitfield mask);
  void DrawArrays(GLenum mode, GLint first, GLsizei count);
  void DrawElements(GLenum mode, GLsizei count, GLenum type, std::uintptr_t offset,
                    GLint baseVertex);
  void ReadBack(GLuint texture, GLsizei width, GLsizei height);
  void FrameEnd();

  ~DrawTrace();

 private:
  explicit DrawTrace(std::FILE* file) : file_(file) {}
  void Tag(DrawTraceEvent event);
  void Words(std::initializer_list<std::uint32_t> words);
  void Bytes(const void* data, std::size_t size);
  void State();

  std::FILE* file_;
};
