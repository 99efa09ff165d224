/*
 * Draws coloured quads or a lit indexed mesh with direct GL calls, using the same shader program
 * as the device but none of its state handling. Each drawing function builds a RawSetup, fills
 * buffers and the uniform block, then draws a frame for as long as nextFrame returns true. Frames
 * go to an off-screen framebuffer and are finished, not presented. A failed setup returns false
 * before nextFrame is called.
 */
#include "platform/gl/raw_frames.h"

#include <cstddef>
#include <cstring>
#include <memory>

#include "platform/gl/fixed_function.h"
#include "platform/gl/gl_context.h"
#include "platform/gl/sdl_window.h"
#include "platform/window.h"

namespace {

// A context of its own with the same program and a framebuffer of the back buffer's kind.
struct RawSetup {
  // Members are destroyed in reverse order, so the context reference is released before the window
  // it was made on.
  std::unique_ptr<NativeWindow> window;
  std::shared_ptr<GlContext> context;
  std::unique_ptr<FixedFunctionProgram> program;
  FixedFunctionBlock block{};
  GLuint framebuffer = 0, color = 0, depth = 0, vertexArray = 0;

  // Each early return leaves program null or not ok, which is what ok() reports. On success the
  // context, framebuffer, vertex array and program stay bound for the caller.
  RawSetup(UINT width, UINT height)
      : window(NativeWindow::Create({"raw frames", 0, width, height, 0, WindowMode::Hidden})) {
    if (!window) return;
    context = static_cast<SdlWindow*>(window.get())->CreateContext();
    if (!context) return;
    program = std::make_unique<FixedFunctionProgram>();
    if (!program->ok()) return;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glGenTextures(1, &color);
    glBindTexture(GL_TEXTURE_2D, color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    glViewport(0, 0, width, height);
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    program->Use();
    block.viewport[0] = block.viewport[1] = 0;
    block.viewport[2] = 2.0f / width;
    block.viewport[3] = 2.0f / height;
    // Half of the 2 / width above, so exactly half a pixel: at 640 wide, 0.0015625 of 0.003125.
    // PipelineState uses slightly less, to settle edges that fall on a pixel centre.
    block.pixelShift[0] = 1.0f / width;
    block.pixelShift[1] = 1.0f / height;
    block.pixelShift[2] = 0.5f;
  }
  bool ok() const { return program && program->ok(); }

  // GL names must be deleted while the context is still held. After a setup that stopped halfway
  // the names are 0, which the delete calls ignore.
  ~RawSetup() {
    if (!context) return;
    glDeleteVertexArrays(1, &vertexArray);
    glDeleteRenderbuffers(1, &depth);
    glDeleteTextures(1, &color);
    glDeleteFramebuffers(1, &framebuffer);
    program.reset();
  }
};

}  // namespace

bool DrawRawQuads(UINT width, UINT height, std::span<const RawColorVertex> quads,
                  const NextRawFrame& nextFrame) {
  RawSetup setup(width, height);
  if (!setup.ok()) return false;
  // Marks the vertices as pre-transformed with a diffuse colour; the zeroed rest of the block
  // leaves lighting, texture, fog and alpha test off.
  setup.block.switches[0] = 1;
  setup.block.vertexColors[0] = 1;
  setup.program->Upload(setup.block);
  GLuint buffer = 0;
  glGenBuffers(1, &buffer);
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  constexpr GLsizeiptr kCapacity = 4 << 20;
  glBufferData(GL_ARRAY_BUFFER, kCapacity, nullptr, GL_STREAM_DRAW);
  glEnableVertexAttribArray(kAttributePosition);
  glVertexAttribPointer(kAttributePosition, 4, GL_FLOAT, GL_FALSE, sizeof(RawColorVertex), nullptr);
  glEnableVertexAttribArray(kAttributeDiffuse);
  // GL_BGRA as the size swaps a D3DCOLOR's bytes B, G, R, A into red, green, blue, alpha. Offset
  // 16 skips the four position floats.
  glVertexAttribPointer(kAttributeDiffuse, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE,
                        sizeof(RawColorVertex), reinterpret_cast<const void*>(16));
  glDisable(GL_DEPTH_TEST);
  // Kept across frames, so each quad goes to a part of the buffer not written since the storage
  // was last replaced.
  GLintptr used = 0;
  while (nextFrame()) {
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    // Vertices come in fours, in strip order; an incomplete group at the end is dropped, so 10
    // vertices draw two quads.
    for (std::size_t quad = 0; quad + 4 <= quads.size(); quad += 4) {
      const GLsizeiptr size = sizeof(RawColorVertex) * 4;
      // Asking for new storage lets the driver keep the old one for draws still reading it,
      // instead of waiting; writing then restarts at 0.
      if (used + size > kCapacity) {
        glBufferData(GL_ARRAY_BUFFER, kCapacity, nullptr, GL_STREAM_DRAW);
        used = 0;
      }
      glBufferSubData(GL_ARRAY_BUFFER, used, size, quads.data() + quad);
      // The byte offset is a whole number of vertices, as it grows by four at a time: the third
      // quad starts at vertex 8.
      glDrawArrays(GL_TRIANGLE_STRIP, static_cast<GLint>(used / sizeof(RawColorVertex)), 4);
      used += size;
    }
    glFinish();
  }
  glDeleteBuffers(1, &buffer);
  return true;
}

bool DrawRawIndexed(UINT width, UINT height, std::span<const RawSceneVertex> vertices,
                    std::span<const WORD> indices, int draws, const D3DMATRIX& projection,
                    const NextRawFrame& nextFrame) {
  RawSetup setup(width, height);
  if (!setup.ok()) return false;
  GLuint buffers[2];
  glGenBuffers(2, buffers);
  glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(RawSceneVertex)),
               vertices.data(), GL_STATIC_DRAW);
  // The vertex array bound by RawSetup records this binding, so it must be bound already.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(WORD)),
               indices.data(), GL_STATIC_DRAW);
  const auto stride = static_cast<GLsizei>(sizeof(RawSceneVertex));
  glEnableVertexAttribArray(kAttributePosition);
  glVertexAttribPointer(kAttributePosition, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
  glEnableVertexAttribArray(kAttributeNormal);
  // Positions and normals take three floats each, which puts the normal at byte 12 and the texture
  // coordinates at 24.
  glVertexAttribPointer(kAttributeNormal, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(12));
  glEnableVertexAttribArray(kAttributeTexCoord);
  glVertexAttribPointer(kAttributeTexCoord, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(24));
  // No array is enabled for this attribute, so all vertices read this constant white.
  glVertexAttrib4f(kAttributeDiffuse, 1, 1, 1, 1);
  // The same lit frame: identity world and view, the projection, one point light at the eye.
  const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  FixedFunctionBlock& block = setup.block;
  std::memcpy(block.worldView, identity, sizeof block.worldView);
  std::memcpy(block.normalMatrix, identity, sizeof block.normalMatrix);
  std::memcpy(block.projection, &projection, sizeof block.projection);
  block.switches[1] = 1;
  block.modes[3] = 1;
  const float diffuse[4] = {1, 0.5f, 0.25f, 1};
  std::memcpy(block.materialDiffuse, diffuse, sizeof diffuse);
  auto& light = block.lights[0];
  light.diffuse[0] = light.diffuse[1] = light.diffuse[2] = light.diffuse[3] = 1;
  // The position's x, y and z stay 0 from the block's initialisation, which in eye space is the
  // eye itself.
  light.position[3] = D3DLIGHT_POINT;
  // With a1 and a2 left at 0 the light does not weaken with distance.
  light.attenuation[0] = 1;
  light.attenuation[3] = 100;
  setup.program->Upload(block);
  glEnable(GL_DEPTH_TEST);
  // Each draw repeats the same triangles at the same depth; GL_LESS would reject the repeats,
  // GL_LEQUAL lets them be shaded again.
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_FRONT);
  while (nextFrame()) {
    glClearColor(0, 0, 0, 0);
    glClearDepth(1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (int draw = 0; draw < draws; ++draw) {
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_SHORT,
                     nullptr);
    }
    // Waits for the GPU, so the frame's work is complete before nextFrame is called again.
    glFinish();
  }
  glDeleteBuffers(2, buffers);
  return true;
}

// Acts on whichever context is current in the calling thread.
void FinishRawDrawing() { glFinish(); }
