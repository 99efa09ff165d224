// The cost of the graphics layer: the same frames drawn through the Direct3D-style device and
// with hand-written OpenGL calls in the same process. Both draw with the same generated
// fixed-function program, so the difference is what the layer adds: state tracking, vertex
// uploads and draw validation. Needs a display (bench/run.sh runs it under xvfb-run).

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/d3d8.h"
#include "platform/d3dx8.h"
#include "platform/gl/fixed_function.h"
#include "platform/gl/gl_context.h"
#include "platform/gl/sdl_window.h"
#include "platform/window.h"

namespace {

constexpr UINT kWidth = 640;
constexpr UINT kHeight = 480;
constexpr int kSmallQuads = 2000;
constexpr int kGridSide = 256;
constexpr int kGridDraws = 4;

struct ColorVertex {
  float x, y, z, rhw;
  D3DCOLOR color;
};

struct SceneVertex {
  float x, y, z, nx, ny, nz, u, v;
};

std::vector<ColorVertex> SmallQuad(int index) {
  const float x = static_cast<float>((index * 8) % (kWidth - 8));
  const float y = static_cast<float>((index * 8 / kWidth * 8) % (kHeight - 8));
  const D3DCOLOR color = 0xFF000000u | static_cast<D3DCOLOR>(index * 2654435761u >> 8);
  return {{x, y, 0.5f, 1, color},
          {x + 8, y, 0.5f, 1, color},
          {x, y + 8, 0.5f, 1, color},
          {x + 8, y + 8, 0.5f, 1, color}};
}

std::vector<SceneVertex> GridVertices() {
  std::vector<SceneVertex> vertices;
  for (int row = 0; row < kGridSide; ++row) {
    for (int column = 0; column < kGridSide; ++column) {
      const float x = static_cast<float>(column) / (kGridSide - 1) * 2 - 1;
      const float y = static_cast<float>(row) / (kGridSide - 1) * 2 - 1;
      vertices.push_back({x, y, -2, 0, 0, 1, 0, 0});
    }
  }
  return vertices;
}

std::vector<WORD> GridIndices() {
  std::vector<WORD> indices;
  for (int row = 1; row < kGridSide; ++row) {
    for (int column = 1; column < kGridSide; ++column) {
      const auto a = static_cast<WORD>((row - 1) * kGridSide + column - 1);
      const auto b = static_cast<WORD>(a + 1);
      const auto c = static_cast<WORD>(a + kGridSide);
      const auto d = static_cast<WORD>(c + 1);
      indices.insert(indices.end(), {c, a, b, c, b, d});
    }
  }
  return indices;
}

std::unique_ptr<NativeWindow> HiddenWindow() {
  return NativeWindow::Create({"platform bench", 0, kWidth, kHeight, 0, WindowMode::Hidden});
}

// A device on a hidden window, made and released around one benchmark.
struct LayerSetup {
  std::unique_ptr<NativeWindow> window = HiddenWindow();
  Ref<IDirect3D8> direct3d{window ? Direct3DCreate8(220) : nullptr};
  Ref<IDirect3DDevice8> device;

  LayerSetup() {
    if (!direct3d) return;
    D3DPRESENT_PARAMETERS parameters;
    parameters.BackBufferWidth = kWidth;
    parameters.BackBufferHeight = kHeight;
    parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    parameters.EnableAutoDepthStencil = TRUE;
    parameters.AutoDepthStencilFormat = D3DFMT_D24S8;
    parameters.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    direct3d->CreateDevice(0, D3DDEVTYPE_HAL, window.get(), D3DCREATE_HARDWARE_VERTEXPROCESSING,
                           &parameters, device.Receive());
  }
};

// A context of its own with the same program and a framebuffer of the back buffer's kind.
struct RawSetup {
  std::unique_ptr<NativeWindow> window = HiddenWindow();
  std::shared_ptr<GlContext> context;
  std::unique_ptr<FixedFunctionProgram> program;
  FixedFunctionBlock block{};
  GLuint framebuffer = 0, color = 0, depth = 0, vertexArray = 0;

  RawSetup() {
    if (!window) return;
    context = static_cast<SdlWindow*>(window.get())->CreateContext();
    if (!context) return;
    program = std::make_unique<FixedFunctionProgram>();
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glGenTextures(1, &color);
    glBindTexture(GL_TEXTURE_2D, color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                 nullptr);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, kWidth, kHeight);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    glViewport(0, 0, kWidth, kHeight);
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    program->Use();
    block.viewport[0] = block.viewport[1] = 0;
    block.viewport[2] = 2.0f / kWidth;
    block.viewport[3] = 2.0f / kHeight;
    block.pixelShift[0] = 1.0f / kWidth;
    block.pixelShift[1] = 1.0f / kHeight;
    block.pixelShift[2] = 0.5f;
  }
  ~RawSetup() {
    if (!context) return;
    glDeleteVertexArrays(1, &vertexArray);
    glDeleteRenderbuffers(1, &depth);
    glDeleteTextures(1, &color);
    glDeleteFramebuffers(1, &framebuffer);
    program.reset();
  }
};

void LayerSmallDraws(benchmark::State& state) {
  LayerSetup setup;
  if (!setup.device) return state.SkipWithError("no display for a device");
  IDirect3DDevice8* device = setup.device.get();
  std::vector<std::vector<ColorVertex>> quads;
  for (int i = 0; i < kSmallQuads; ++i) quads.push_back(SmallQuad(i));
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  for (auto _ : state) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    device->BeginScene();
    device->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    for (const auto& quad : quads) {
      device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad.data(), sizeof(ColorVertex));
    }
    device->EndScene();
    glFinish();
  }
  state.SetItemsProcessed(state.iterations() * kSmallQuads);
}

void RawSmallDraws(benchmark::State& state) {
  RawSetup setup;
  if (!setup.program || !setup.program->ok()) return state.SkipWithError("no display for GL");
  std::vector<std::vector<ColorVertex>> quads;
  for (int i = 0; i < kSmallQuads; ++i) quads.push_back(SmallQuad(i));
  setup.block.switches[0] = 1;
  setup.block.vertexColors[0] = 1;
  setup.program->Upload(setup.block);
  GLuint buffer = 0;
  glGenBuffers(1, &buffer);
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  constexpr GLsizeiptr kCapacity = 4 << 20;
  glBufferData(GL_ARRAY_BUFFER, kCapacity, nullptr, GL_STREAM_DRAW);
  glEnableVertexAttribArray(kAttributePosition);
  glVertexAttribPointer(kAttributePosition, 4, GL_FLOAT, GL_FALSE, sizeof(ColorVertex), nullptr);
  glEnableVertexAttribArray(kAttributeDiffuse);
  glVertexAttribPointer(kAttributeDiffuse, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ColorVertex),
                        reinterpret_cast<const void*>(16));
  glDisable(GL_DEPTH_TEST);
  GLintptr used = 0;
  for (auto _ : state) {
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    for (const auto& quad : quads) {
      const GLsizeiptr size = sizeof(ColorVertex) * 4;
      if (used + size > kCapacity) {
        glBufferData(GL_ARRAY_BUFFER, kCapacity, nullptr, GL_STREAM_DRAW);
        used = 0;
      }
      glBufferSubData(GL_ARRAY_BUFFER, used, size, quad.data());
      glDrawArrays(GL_TRIANGLE_STRIP, static_cast<GLint>(used / sizeof(ColorVertex)), 4);
      used += size;
    }
    glFinish();
  }
  glDeleteBuffers(1, &buffer);
  state.SetItemsProcessed(state.iterations() * kSmallQuads);
}

void LayerLargeIndexed(benchmark::State& state) {
  LayerSetup setup;
  if (!setup.device) return state.SkipWithError("no display for a device");
  IDirect3DDevice8* device = setup.device.get();
  const auto vertices = GridVertices();
  const auto indices = GridIndices();
  Ref<IDirect3DVertexBuffer8> vertexBuffer;
  Ref<IDirect3DIndexBuffer8> indexBuffer;
  const UINT vertexBytes = static_cast<UINT>(vertices.size() * sizeof(SceneVertex));
  const UINT indexBytes = static_cast<UINT>(indices.size() * sizeof(WORD));
  device->CreateVertexBuffer(vertexBytes, D3DUSAGE_WRITEONLY, 0x112, D3DPOOL_MANAGED,
                             vertexBuffer.Receive());
  device->CreateIndexBuffer(indexBytes, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_MANAGED,
                            indexBuffer.Receive());
  BYTE* data = nullptr;
  vertexBuffer->Lock(0, vertexBytes, &data, D3DLOCK_DISCARD);
  std::memcpy(data, vertices.data(), vertexBytes);
  vertexBuffer->Unlock();
  indexBuffer->Lock(0, indexBytes, &data, D3DLOCK_DISCARD);
  std::memcpy(data, indices.data(), indexBytes);
  indexBuffer->Unlock();
  D3DXMATRIX projection;
  D3DXMatrixPerspectiveFovRH(&projection, 1.5707964f, 4.0f / 3.0f, 1, 100);
  device->SetTransform(D3DTS_PROJECTION, &projection);
  D3DLIGHT8 light;
  light.Type = D3DLIGHT_POINT;
  light.Diffuse = {1, 1, 1, 1};
  light.Range = 100;
  light.Attenuation0 = 1;
  device->SetLight(0, &light);
  device->LightEnable(0, TRUE);
  D3DMATERIAL8 material;
  material.Diffuse = {1, 0.5f, 0.25f, 1};
  device->SetMaterial(&material);
  // The scene's culling; the grid's triangles are clockwise on the screen.
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
  for (auto _ : state) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    device->BeginScene();
    for (int draw = 0; draw < kGridDraws; ++draw) {
      device->SetStreamSource(0, vertexBuffer.get(), sizeof(SceneVertex));
      device->SetVertexShader(0x112);
      device->SetIndices(indexBuffer.get(), 0);
      device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(vertices.size()), 0,
                                   static_cast<UINT>(indices.size() / 3));
    }
    device->EndScene();
    glFinish();
  }
  state.SetItemsProcessed(state.iterations() * kGridDraws * static_cast<int64_t>(indices.size()));
}

void RawLargeIndexed(benchmark::State& state) {
  RawSetup setup;
  if (!setup.program || !setup.program->ok()) return state.SkipWithError("no display for GL");
  const auto vertices = GridVertices();
  const auto indices = GridIndices();
  GLuint buffers[2];
  glGenBuffers(2, buffers);
  glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(SceneVertex)),
               vertices.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(WORD)),
               indices.data(), GL_STATIC_DRAW);
  const auto stride = static_cast<GLsizei>(sizeof(SceneVertex));
  glEnableVertexAttribArray(kAttributePosition);
  glVertexAttribPointer(kAttributePosition, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
  glEnableVertexAttribArray(kAttributeNormal);
  glVertexAttribPointer(kAttributeNormal, 3, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(12));
  glEnableVertexAttribArray(kAttributeTexCoord);
  glVertexAttribPointer(kAttributeTexCoord, 2, GL_FLOAT, GL_FALSE, stride,
                        reinterpret_cast<const void*>(24));
  glVertexAttrib4f(kAttributeDiffuse, 1, 1, 1, 1);
  // The same lit frame: identity world and view, the projection, one point light at the eye.
  D3DXMATRIX identity, projection;
  D3DXMatrixIdentity(&identity);
  D3DXMatrixPerspectiveFovRH(&projection, 1.5707964f, 4.0f / 3.0f, 1, 100);
  FixedFunctionBlock& block = setup.block;
  std::memcpy(block.worldView, &identity, sizeof block.worldView);
  std::memcpy(block.normalMatrix, &identity, sizeof block.normalMatrix);
  std::memcpy(block.projection, &projection, sizeof block.projection);
  block.switches[1] = 1;
  block.modes[3] = 1;
  const float diffuse[4] = {1, 0.5f, 0.25f, 1};
  std::memcpy(block.materialDiffuse, diffuse, sizeof diffuse);
  auto& light = block.lights[0];
  light.diffuse[0] = light.diffuse[1] = light.diffuse[2] = light.diffuse[3] = 1;
  light.position[3] = D3DLIGHT_POINT;
  light.attenuation[0] = 1;
  light.attenuation[3] = 100;
  setup.program->Upload(block);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_FRONT);
  for (auto _ : state) {
    glClearColor(0, 0, 0, 0);
    glClearDepth(1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (int draw = 0; draw < kGridDraws; ++draw) {
      glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_SHORT,
                     nullptr);
    }
    glFinish();
  }
  glDeleteBuffers(2, buffers);
  state.SetItemsProcessed(state.iterations() * kGridDraws * static_cast<int64_t>(indices.size()));
}

}  // namespace

BENCHMARK(LayerSmallDraws)->Unit(benchmark::kMillisecond);
BENCHMARK(RawSmallDraws)->Unit(benchmark::kMillisecond);
BENCHMARK(LayerLargeIndexed)->Unit(benchmark::kMillisecond);
BENCHMARK(RawLargeIndexed)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
