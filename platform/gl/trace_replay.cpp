/*
 * Plays a recorded stream of GL work back through direct OpenGL calls. A hidden window and its
 * context are made first; then a reader hands out the trace's events in order, and one loop
 * carries them out. Resource events fill objects found through tables from traced names to live
 * ones, draws and clears first bring OpenGL to the state recorded with them, and read-backs pass
 * pixels to the caller. The order matters, because later events rely on names, contents and state
 * left by earlier ones.
 */
#include "platform/gl/trace_replay.h"

#include <cstring>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gl/draw_trace.h"
#include "platform/gl/fixed_function.h"
#include "platform/gl/gl_context.h"
#include "platform/gl/sdl_window.h"
#include "platform/window.h"

namespace {

// Reads the trace's fields in order.
class TraceReader {
 public:
  explicit TraceReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  bool AtEnd() const { return at_ >= bytes_.size(); }
  // Copied rather than read through a cast pointer: after buffer data of an odd size the next word
  // lies at an unaligned address.
  std::uint32_t Word() {
    std::uint32_t word;
    std::memcpy(&word, Take(sizeof word), sizeof word);
    return word;
  }
  // Compares with what is left instead of adding to at_, so a huge size cannot wrap round: with 10
  // bytes and at_ at 8, Take(4) finds 4 > 2 and throws. The pointer returned leads into the trace
  // itself.
  const std::uint8_t* Take(std::size_t size) {
    if (size > bytes_.size() - at_) throw std::runtime_error("the trace ends inside an event");
    const std::uint8_t* data = bytes_.data() + at_;
    at_ += size;
    return data;
  }
  DrawTraceState State() {
    DrawTraceState state;
    std::memcpy(&state, Take(sizeof state), sizeof state);
    return state;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
};

// The trace's GL names and the replay's own for the same objects.
class Names {
 public:
  using Make = void (*)(GLsizei, GLuint*);
  using Drop = void (*)(GLsizei, const GLuint*);
  Names(Make make, Drop drop) : make_(make), drop_(drop) {}
  // Drops what the trace never deleted; the context must still be current.
  ~Names() {
    for (auto& [traced, own] : names_) drop_(1, &own);
  }
  // 0 stays 0; an unknown name is made on first use.
  GLuint operator[](std::uint32_t traced) {
    if (traced == 0) return 0;
    auto [found, made] = names_.try_emplace(traced, 0);
    if (made) make_(1, &found->second);
    return found->second;
  }
  // Erased as well as dropped, because the trace may use the same number again for a new object,
  // which then gets a fresh name. A number not in the table is ignored.
  void Delete(std::uint32_t traced) {
    if (const auto found = names_.find(traced); found != names_.end()) {
      drop_(1, &found->second);
      names_.erase(found);
    }
  }

 private:
  Make make_;
  Drop drop_;
  std::unordered_map<std::uint32_t, GLuint> names_;
};

void SetEnabled(GLenum capability, bool on) {
  if (on) {
    glEnable(capability);
  } else {
    glDisable(capability);
  }
}

// Compares bytes, so 0.0 and -0.0 count as different; that costs a needless call but never skips a
// needed one.
template <typename T>
bool Differs(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof a) != 0;
}

class Replay {
 public:
  // Needs a current context. Binds once what stays in use for the whole run: the vertex array, the
  // framebuffer whose attachments Apply swaps, the sampler and the program.
  Replay() {
    glGenVertexArrays(1, &vertexArray_);
    glBindVertexArray(vertexArray_);
    glGenFramebuffers(1, &framebuffer_);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
    glGenFramebuffers(1, &readFramebuffer_);
    glGenSamplers(1, &sampler_);
    // A bound sampler takes precedence over the filter and wrap settings of the texture on its
    // unit, so Apply sets them on the sampler for whatever texture is bound.
    glBindSampler(0, sampler_);
    glFrontFace(GL_CCW);
    program_.Use();
  }
  ~Replay() {
    glDeleteSamplers(1, &sampler_);
    glDeleteFramebuffers(1, &readFramebuffer_);
    glDeleteFramebuffers(1, &framebuffer_);
    glDeleteVertexArrays(1, &vertexArray_);
  }

  // Runs every event; calls readBack after each read-back with its pixels.
  void Run(std::span<const std::uint8_t> trace, const ReadBackPixels& readBack) {
    TraceReader in(trace);
    while (!in.AtEnd()) {
      // Fields are read in statements of their own, since C++ leaves the order of evaluating a
      // call's arguments open; a call therefore contains at most one read.
      switch (static_cast<DrawTraceEvent>(in.Word())) {
        case DrawTraceEvent::TextureImage: {
          const GLuint name = textures_[in.Word()];
          const auto level = static_cast<GLint>(in.Word());
          const auto width = static_cast<GLsizei>(in.Word());
          const auto height = static_cast<GLsizei>(in.Word());
          const std::uint8_t* texels = in.Take(static_cast<std::size_t>(width) * height * 4);
          // Unit 7 serves for uploads so that the texture Apply has bound on unit 0 stays there
          // and its record stays true. Unit 0 must be active again afterwards, as Apply binds to
          // the active unit.
          glActiveTexture(GL_TEXTURE7);
          glBindTexture(GL_TEXTURE_2D, name);
          glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                       texels);
          glBindTexture(GL_TEXTURE_2D, 0);
          glActiveTexture(GL_TEXTURE0);
          break;
        }
        case DrawTraceEvent::TextureParams: {
          const GLuint name = textures_[in.Word()];
          const auto maxLevel = static_cast<GLint>(in.Word());
          const bool opaque = in.Word() != 0;
          glActiveTexture(GL_TEXTURE7);
          glBindTexture(GL_TEXTURE_2D, name);
          glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, maxLevel);
          // Makes sampling return alpha as 1 whatever the fourth byte of the texels holds.
          if (opaque) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
          glBindTexture(GL_TEXTURE_2D, 0);
          glActiveTexture(GL_TEXTURE0);
          break;
        }
        case DrawTraceEvent::TextureDeleted:
          textures_.Delete(in.Word());
          Forget();
          break;
        case DrawTraceEvent::Renderbuffer: {
          const GLuint name = renderbuffers_[in.Word()];
          const GLenum format = in.Word();
          const auto width = static_cast<GLsizei>(in.Word());
          const auto height = static_cast<GLsizei>(in.Word());
          glBindRenderbuffer(GL_RENDERBUFFER, name);
          glRenderbufferStorage(GL_RENDERBUFFER, format, width, height);
          glBindRenderbuffer(GL_RENDERBUFFER, 0);
          break;
        }
        case DrawTraceEvent::RenderbufferDeleted:
          renderbuffers_.Delete(in.Word());
          Forget();
          break;
        case DrawTraceEvent::BufferData: {
          const GLuint name = buffers_[in.Word()];
          const std::uint32_t size = in.Word();
          const bool filled = in.Word() != 0;
          // The copy-write target leaves the array and element bindings alone; the element binding
          // is part of the state that Apply records.
          glBindBuffer(GL_COPY_WRITE_BUFFER, name);
          // Only a filled buffer has its bytes in the trace; otherwise nothing is taken and just
          // the storage is allocated.
          glBufferData(GL_COPY_WRITE_BUFFER, size, filled ? in.Take(size) : nullptr,
                       filled ? GL_STATIC_DRAW : GL_STREAM_DRAW);
          break;
        }
        case DrawTraceEvent::BufferSubData: {
          const GLuint name = buffers_[in.Word()];
          const std::uint32_t offset = in.Word();
          const std::uint32_t size = in.Word();
          glBindBuffer(GL_COPY_WRITE_BUFFER, name);
          glBufferSubData(GL_COPY_WRITE_BUFFER, offset, size, in.Take(size));
          break;
        }
        case DrawTraceEvent::BufferDeleted:
          buffers_.Delete(in.Word());
          Forget();
          break;
        case DrawTraceEvent::UniformBlock: {
          const std::uint32_t size = in.Word();
          // The block is copied byte for byte, so a size other than the struct's means another
          // layout and ends the replay.
          if (size != sizeof(FixedFunctionBlock)) throw std::runtime_error("foreign uniform block");
          FixedFunctionBlock block;
          std::memcpy(&block, in.Take(size), size);
          program_.Upload(block);
          break;
        }
        case DrawTraceEvent::Clear: {
          // glClear obeys the scissor, the write masks and the clear values, so the state has to
          // be in place before it, as for a draw.
          Apply(in.State());
          glClear(in.Word());
          break;
        }
        case DrawTraceEvent::DrawArrays: {
          Apply(in.State());
          const GLenum mode = in.Word();
          const auto first = static_cast<GLint>(in.Word());
          glDrawArrays(mode, first, static_cast<GLsizei>(in.Word()));
          break;
        }
        case DrawTraceEvent::DrawElements: {
          Apply(in.State());
          const GLenum mode = in.Word();
          const auto count = static_cast<GLsizei>(in.Word());
          const GLenum type = in.Word();
          // A byte offset into the bound element buffer, which OpenGL takes in the form of a
          // pointer.
          const std::uintptr_t offset = in.Word();
          glDrawElementsBaseVertex(mode, count, type, reinterpret_cast<const void*>(offset),
                                   static_cast<GLint>(in.Word()));
          break;
        }
        case DrawTraceEvent::ReadBack: {
          const GLuint texture = textures_[in.Word()];
          const auto width = static_cast<GLsizei>(in.Word());
          const auto height = static_cast<GLsizei>(in.Word());
          // The same storage serves every read-back, so the span given to the callback holds good
          // only until the next one.
          pixels_.resize(static_cast<std::size_t>(width) * height);
          // Only the read binding moves, so the draw framebuffer and its attachments stay as Apply
          // left them.
          glBindFramebuffer(GL_READ_FRAMEBUFFER, readFramebuffer_);
          glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture,
                                 0);
          glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, pixels_.data());
          glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
          readBack(pixels_, static_cast<int>(width), static_cast<int>(height));
          break;
        }
        case DrawTraceEvent::FrameEnd:
          break;
        default:
          // Events carry no general length, so after an unknown one there is no way to find the
          // next.
          throw std::runtime_error("not a trace of demo-capture --trace");
      }
    }
  }

 private:
  // After a deletion OpenGL has dropped the bindings of the object: bind everything anew.
  void Forget() { applied_.reset(); }

  // Brings OpenGL to the traced state, touching only what differs from the last one.
  void Apply(const DrawTraceState& s) {
    // Without a record every test below passes through all; was then refers to s only because a
    // reference must refer to something.
    const bool all = !applied_;
    const DrawTraceState& was = all ? s : *applied_;
    // Name 0 detaches what was attached, here and for the two renderbuffers below.
    if (all || s.colorTexture != was.colorTexture || s.colorLevel != was.colorLevel) {
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                             textures_[s.colorTexture], static_cast<GLint>(s.colorLevel));
    }
    if (all || s.depthRenderbuffer != was.depthRenderbuffer ||
        s.stencilRenderbuffer != was.stencilRenderbuffer) {
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                renderbuffers_[s.depthRenderbuffer]);
      glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                renderbuffers_[s.stencilRenderbuffer]);
    }
    if (all || Differs(s.viewport, was.viewport)) {
      glViewport(s.viewport[0], s.viewport[1], s.viewport[2], s.viewport[3]);
    }
    if (all || Differs(s.depthRange, was.depthRange))
      glDepthRange(s.depthRange[0], s.depthRange[1]);
    if (all || s.scissorTest != was.scissorTest) SetEnabled(GL_SCISSOR_TEST, s.scissorTest != 0);
    if (all || Differs(s.scissor, was.scissor)) {
      glScissor(s.scissor[0], s.scissor[1], s.scissor[2], s.scissor[3]);
    }
    if (all || Differs(s.clearColor, was.clearColor)) {
      glClearColor(s.clearColor[0], s.clearColor[1], s.clearColor[2], s.clearColor[3]);
    }
    if (all || s.clearDepth != was.clearDepth) glClearDepth(s.clearDepth);
    if (all || s.clearStencil != was.clearStencil) glClearStencil(s.clearStencil);
    if (all || s.depthTest != was.depthTest) SetEnabled(GL_DEPTH_TEST, s.depthTest != 0);
    if (all || s.depthMask != was.depthMask) glDepthMask(s.depthMask ? GL_TRUE : GL_FALSE);
    if (all || s.depthFunc != was.depthFunc) glDepthFunc(static_cast<GLenum>(s.depthFunc));
    if (all || s.blend != was.blend) SetEnabled(GL_BLEND, s.blend != 0);
    if (all || s.blendSource != was.blendSource || s.blendDestination != was.blendDestination ||
        s.blendSourceAlpha != was.blendSourceAlpha ||
        s.blendDestinationAlpha != was.blendDestinationAlpha) {
      glBlendFuncSeparate(
          static_cast<GLenum>(s.blendSource), static_cast<GLenum>(s.blendDestination),
          static_cast<GLenum>(s.blendSourceAlpha), static_cast<GLenum>(s.blendDestinationAlpha));
    }
    if (all || s.cullFace != was.cullFace) SetEnabled(GL_CULL_FACE, s.cullFace != 0);
    if (all || s.cullMode != was.cullMode) glCullFace(static_cast<GLenum>(s.cullMode));
    if (all || s.polygonMode != was.polygonMode) {
      glPolygonMode(GL_FRONT_AND_BACK, static_cast<GLenum>(s.polygonMode));
    }
    if (all || s.texture != was.texture) glBindTexture(GL_TEXTURE_2D, textures_[s.texture]);
    // Filters and wrap modes belong to the one sampler, not to the texture, so they carry over
    // when the texture changes.
    if (all || s.minFilter != was.minFilter) {
      glSamplerParameteri(sampler_, GL_TEXTURE_MIN_FILTER, s.minFilter);
    }
    if (all || s.magFilter != was.magFilter) {
      glSamplerParameteri(sampler_, GL_TEXTURE_MAG_FILTER, s.magFilter);
    }
    if (all || s.wrapS != was.wrapS) glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_S, s.wrapS);
    if (all || s.wrapT != was.wrapT) glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_T, s.wrapT);
    // Each attribute is compared as a whole: if only attribute 2 has a new offset, only its calls
    // are made.
    for (GLuint i = 0; i < kTracedAttributes; ++i) {
      const auto& a = s.attributes[i];
      if (!all && !Differs(a, was.attributes[i])) continue;
      if (a.enabled) {
        // glVertexAttribPointer stores whichever buffer is bound to GL_ARRAY_BUFFER at the call,
        // so the binding must come first.
        glBindBuffer(GL_ARRAY_BUFFER, buffers_[a.buffer]);
        glVertexAttribPointer(i, a.size, static_cast<GLenum>(a.type),
                              a.normalized ? GL_TRUE : GL_FALSE, a.stride,
                              reinterpret_cast<const void*>(static_cast<std::uintptr_t>(a.offset)));
        glEnableVertexAttribArray(i);
      } else {
        glDisableVertexAttribArray(i);
        glVertexAttrib4fv(i, a.current);
      }
    }
    if (all || s.elementBuffer != was.elementBuffer) {
      glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers_[s.elementBuffer]);
    }
    // Stored last, since was refers to the old record throughout the function.
    applied_ = s;
  }

  FixedFunctionProgram program_;
  GLuint vertexArray_ = 0;
  GLuint framebuffer_ = 0;
  GLuint readFramebuffer_ = 0;
  GLuint sampler_ = 0;
  Names textures_{glGenTextures, glDeleteTextures};
  Names renderbuffers_{glGenRenderbuffers, glDeleteRenderbuffers};
  Names buffers_{glGenBuffers, glDeleteBuffers};
  // Empty at the start and after a deletion, which makes the next Apply set everything.
  std::optional<DrawTraceState> applied_;
  std::vector<std::uint32_t> pixels_;
};

}  // namespace

void ReplayDrawTrace(std::span<const std::uint8_t> trace, const ReadBackPixels& onReadBack) {
  auto window = NativeWindow::Create({"frames replay", 0, 64, 64, 0, WindowMode::Hidden});
  if (!window) throw std::runtime_error("no window: " + NativeWindow::Error());
  // The cast relies on NativeWindow::Create having made an SdlWindow; nothing checks it at run
  // time.
  auto context = static_cast<SdlWindow*>(window.get())->CreateContext();
  if (!context) throw std::runtime_error("no OpenGL context");
  // A temporary, so its OpenGL objects are deleted at the end of this statement, also when Run
  // throws, while context and window still exist.
  Replay().Run(trace, onReadBack);
}
