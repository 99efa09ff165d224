/*
 * Writes the stream of OpenGL events to one file, in the order the calls arrive. Callers ask
 * Active for the trace and skip recording when it is null; Open switches the process-wide trace on
 * or off. Every event starts with its tag, followed by its fields as 32-bit words and then any raw
 * bytes, with no length or end mark around it, so a reader must know the exact fields of each tag.
 * Clears and draws also carry a snapshot that State queries from OpenGL itself, which needs the
 * context current and the state already set for that call.
 */
#include "platform/gl/draw_trace.h"

#include <memory>

#include "platform/gl/gl_dialect.h"
#include "platform/testing.h"

namespace {

// The trace being written, read through a plain pointer that stays readable to the end of the
// process, and its owner. The owner clears the pointer before it closes the trace at exit, so
// that resources released after that find no trace rather than a destroyed one.
DrawTrace* current = nullptr;
struct TraceOwner {
  std::unique_ptr<DrawTrace> trace;
  // A destructor's body runs before its members are destroyed, so the pointer is null by the time
  // the unique_ptr closes the file.
  ~TraceOwner() { current = nullptr; }
};
TraceOwner owner;

GLint Integer(GLenum what) {
  GLint value = 0;
  glGetIntegerv(what, &value);
  return value;
}

// Gives the GL name of what is attached to the draw framebuffer at this point, texture or
// renderbuffer alike, and 0 for nothing attached.
std::uint32_t Attachment(GLenum attachment) {
  GLint type = GL_NONE;
  glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, attachment,
                                        GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
  if (type == GL_NONE) return 0;
  GLint name = 0;
  glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, attachment,
                                        GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
  return static_cast<std::uint32_t>(name);
}

}  // namespace

bool platform_testing::TraceDraws(const std::string& path) { return DrawTrace::Open(path); }

DrawTrace* DrawTrace::Active() { return current; }

bool DrawTrace::Open(const std::string& path) {
  // The old trace is dropped first, pointer before owner, so its file is flushed and closed before
  // the new one opens, even at the same path. When fopen then fails, tracing stays off; the former
  // trace does not come back.
  current = nullptr;
  owner.trace.reset();
  if (path.empty()) return true;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  owner.trace.reset(new DrawTrace(file));
  current = owner.trace.get();
  return true;
}

DrawTrace::~DrawTrace() { std::fclose(file_); }

void DrawTrace::Tag(DrawTraceEvent event) { Words({static_cast<std::uint32_t>(event)}); }

// Writes the words in the machine's byte order without padding. Signed values arrive cast to
// unsigned and keep their bits: a baseVertex of -1 is written as 0xFFFFFFFF and must be read back
// as signed.
void DrawTrace::Words(std::initializer_list<std::uint32_t> words) {
  for (const std::uint32_t word : words) Bytes(&word, sizeof word);
}

void DrawTrace::Bytes(const void* data, std::size_t size) { std::fwrite(data, 1, size, file_); }

void DrawTrace::TextureImage(GLuint name, GLint level, GLsizei width, GLsizei height,
                             const void* texels) {
  Tag(DrawTraceEvent::TextureImage);
  Words({name, static_cast<std::uint32_t>(level), static_cast<std::uint32_t>(width),
         static_cast<std::uint32_t>(height)});
  // Four bytes a texel with no gap between rows: 256 x 128 texels take 131072 bytes, which the
  // caller's memory must hold. The factors are widened before they are multiplied, so the product
  // is not limited to the range of an int.
  Bytes(texels, static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
}

void DrawTrace::TextureParams(GLuint name, GLint maxLevel, bool opaque) {
  Tag(DrawTraceEvent::TextureParams);
  Words({name, static_cast<std::uint32_t>(maxLevel), opaque ? 1u : 0u});
}

void DrawTrace::TextureDeleted(GLuint name) {
  Tag(DrawTraceEvent::TextureDeleted);
  Words({name});
}

void DrawTrace::Renderbuffer(GLuint name, GLenum internalFormat, GLsizei width, GLsizei height) {
  Tag(DrawTraceEvent::Renderbuffer);
  Words({name, internalFormat, static_cast<std::uint32_t>(width),
         static_cast<std::uint32_t>(height)});
}

void DrawTrace::RenderbufferDeleted(GLuint name) {
  Tag(DrawTraceEvent::RenderbufferDeleted);
  Words({name});
}

void DrawTrace::BufferData(GLuint name, std::size_t size, const void* data) {
  Tag(DrawTraceEvent::BufferData);
  // Null data means storage allocated but not filled: the size is still recorded, hasData is 0 and
  // no bytes follow.
  Words({name, static_cast<std::uint32_t>(size), data ? 1u : 0u});
  if (data) Bytes(data, size);
}

void DrawTrace::BufferSubData(GLuint name, std::size_t offset, std::size_t size, const void* data) {
  Tag(DrawTraceEvent::BufferSubData);
  Words({name, static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(size)});
  // There is no hasData flag here, so data must point to size readable bytes.
  Bytes(data, size);
}

void DrawTrace::BufferDeleted(GLuint name) {
  Tag(DrawTraceEvent::BufferDeleted);
  Words({name});
}

void DrawTrace::UniformBlock(const void* data, std::size_t size) {
  Tag(DrawTraceEvent::UniformBlock);
  Words({static_cast<std::uint32_t>(size)});
  Bytes(data, size);
}

void DrawTrace::Clear(GLbitfield mask) {
  Tag(DrawTraceEvent::Clear);
  // The snapshot goes between the tag and the fields, here and in both draws, and a reader relies
  // on that order.
  State();
  Words({mask});
}

void DrawTrace::DrawArrays(GLenum mode, GLint first, GLsizei count) {
  Tag(DrawTraceEvent::DrawArrays);
  State();
  Words({mode, static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(count)});
}

void DrawTrace::DrawElements(GLenum mode, GLsizei count, GLenum type, std::uintptr_t offset,
                             GLint baseVertex) {
  Tag(DrawTraceEvent::DrawElements);
  State();
  Words({mode, static_cast<std::uint32_t>(count), type, static_cast<std::uint32_t>(offset),
         static_cast<std::uint32_t>(baseVertex)});
}

void DrawTrace::ReadBack(GLuint texture, GLsizei width, GLsizei height) {
  Tag(DrawTraceEvent::ReadBack);
  Words({texture, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)});
}

void DrawTrace::FrameEnd() { Tag(DrawTraceEvent::FrameEnd); }

// Fills the snapshot by queries rather than from the device's own records, so it shows what OpenGL
// really holds. The struct is written as it lies in memory, so changing a field, its order or
// kTracedAttributes changes the file format for whoever reads it.
void DrawTrace::State() {
  DrawTraceState s{};
  s.colorTexture = Attachment(GL_COLOR_ATTACHMENT0);
  GLint level = 0;
  // Asking for the level of an empty attachment is a GL error, so without a colour texture the
  // level stays 0.
  if (s.colorTexture) {
    glGetFramebufferAttachmentParameteriv(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                          GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_LEVEL, &level);
  }
  s.colorLevel = static_cast<std::uint32_t>(level);
  s.depthRenderbuffer = Attachment(GL_DEPTH_ATTACHMENT);
  s.stencilRenderbuffer = Attachment(GL_STENCIL_ATTACHMENT);
  glGetIntegerv(GL_VIEWPORT, s.viewport);
  glGetFloatv(GL_DEPTH_RANGE, s.depthRange);
  s.scissorTest = glIsEnabled(GL_SCISSOR_TEST);
  glGetIntegerv(GL_SCISSOR_BOX, s.scissor);
  glGetFloatv(GL_COLOR_CLEAR_VALUE, s.clearColor);
  glGetFloatv(GL_DEPTH_CLEAR_VALUE, &s.clearDepth);
  s.clearStencil = Integer(GL_STENCIL_CLEAR_VALUE);
  s.depthTest = glIsEnabled(GL_DEPTH_TEST);
  s.depthMask = Integer(GL_DEPTH_WRITEMASK);
  s.depthFunc = Integer(GL_DEPTH_FUNC);
  s.blend = glIsEnabled(GL_BLEND);
  s.blendSource = Integer(GL_BLEND_SRC_RGB);
  s.blendDestination = Integer(GL_BLEND_DST_RGB);
  s.blendSourceAlpha = Integer(GL_BLEND_SRC_ALPHA);
  s.blendDestinationAlpha = Integer(GL_BLEND_DST_ALPHA);
  s.cullFace = glIsEnabled(GL_CULL_FACE);
  s.cullMode = Integer(GL_CULL_FACE_MODE);
  s.polygonMode = gl_dialect::CurrentPolygonMode();
  // This binding and the sampler's below are those of the active texture unit, so they describe
  // stage 0 only while unit 0 is active.
  s.texture = static_cast<std::uint32_t>(Integer(GL_TEXTURE_BINDING_2D));
  const auto sampler = static_cast<GLuint>(Integer(GL_SAMPLER_BINDING));
  auto sampling = [&](GLenum what) {
    GLint value = 0;
    // A bound sampler object overrides the texture's own filter and wrap settings, so the values
    // come from whichever of the two is in force.
    if (sampler) {
      glGetSamplerParameteriv(sampler, what, &value);
    } else {
      glGetTexParameteriv(GL_TEXTURE_2D, what, &value);
    }
    return value;
  };
  s.minFilter = sampling(GL_TEXTURE_MIN_FILTER);
  s.magFilter = sampling(GL_TEXTURE_MAG_FILTER);
  s.wrapS = sampling(GL_TEXTURE_WRAP_S);
  s.wrapT = sampling(GL_TEXTURE_WRAP_T);
  // The array settings belong to the bound vertex array object, which must be the one the draw
  // uses.
  for (GLuint i = 0; i < kTracedAttributes; ++i) {
    auto& a = s.attributes[i];
    glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &a.enabled);
    glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_SIZE, &a.size);
    glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_TYPE, &a.type);
    glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &a.normalized);
    glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &a.stride);
    GLint buffer = 0;
    glGetVertexAttribiv(i, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &buffer);
    a.buffer = static_cast<std::uint32_t>(buffer);
    void* pointer = nullptr;
    glGetVertexAttribPointerv(i, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
    // For an attribute sourced from a buffer, OpenGL keeps the byte offset into that buffer in the
    // pointer, so the number is stored, not an address.
    a.offset = reinterpret_cast<std::uintptr_t>(pointer);
    glGetVertexAttribfv(i, GL_CURRENT_VERTEX_ATTRIB, a.current);
  }
  s.elementBuffer = static_cast<std::uint32_t>(Integer(GL_ELEMENT_ARRAY_BUFFER_BINDING));
  Bytes(&s, sizeof s);
}
