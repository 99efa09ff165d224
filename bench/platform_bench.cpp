// The cost of the graphics layer: the same frames drawn through the Direct3D-style device and
// with hand-written OpenGL calls (platform/gl/raw_frames.h) in the same process. Both draw with the
// same generated fixed-function program, so the difference is what the layer adds: state tracking,
// vertex uploads and draw validation. Needs a display (bench/run.sh runs it under xvfb-run).

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/d3d8.h"
#include "platform/d3dx8.h"
#include "platform/gl/raw_frames.h"
#include "platform/window.h"

namespace {

// The size of the hidden window and of the back buffer, also passed to the raw drawing functions,
// so both sides work at the same size.
constexpr UINT kWidth = 640;
constexpr UINT kHeight = 480;
constexpr int kSmallQuads = 2000;
// A side of 256 gives 65536 vertices, numbered 0 to 65535, which is as many as a 16-bit index can
// reach; with a larger side the casts in GridIndices would wrap.
constexpr int kGridSide = 256;
constexpr int kGridDraws = 4;

using ColorVertex = RawColorVertex;
using SceneVertex = RawSceneVertex;

// Places an 8 by 8 pixel quad from its index alone, so the layer and the raw side get identical
// vertices. x wraps after 632 / 8 = 79 quads and y moves down after 80: quad 100 has x = 800 % 632
// = 168 and y = 800 / 640 * 8 = 8. The moduli keep the far edges inside the window.
std::vector<ColorVertex> SmallQuad(int index) {
  const float x = static_cast<float>((index * 8) % (kWidth - 8));
  const float y = static_cast<float>((index * 8 / kWidth * 8) % (kHeight - 8));
  // The unsigned product wraps at 32 bits and the shift leaves 24 of them, so the colour varies
  // while alpha stays 0xFF; index 1 gives 0xFF9E3779.
  const D3DCOLOR color = 0xFF000000u | static_cast<D3DCOLOR>(index * 2654435761u >> 8);
  // Top left, top right, bottom left, bottom right: the zigzag that a strip of two triangles
  // needs.
  return {{x, y, 0.5f, 1, color},
          {x + 8, y, 0.5f, 1, color},
          {x, y + 8, 0.5f, 1, color},
          {x + 8, y + 8, 0.5f, 1, color}};
}

// Spreads the vertices over a square from -1 to 1 at z = -2, row by row, because GridIndices
// counts on vertex row * kGridSide + column. Dividing by 255 puts column 0 at x = -1 and column
// 255 at exactly 1.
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

// Cuts each of the 255 * 255 cells into two triangles, which makes 130050 triangles and 390150
// indices.
std::vector<WORD> GridIndices() {
  std::vector<WORD> indices;
  for (int row = 1; row < kGridSide; ++row) {
    for (int column = 1; column < kGridSide; ++column) {
      // Both loops start at 1 and look back one row and one column. The first cell has a = 0, b =
      // 1, c = 256 and d = 257, so its triangles 256, 0, 1 and 256, 1, 257 share the edge from c
      // to b.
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
  // The members are built in this order and destroyed in reverse, so the device is released before
  // the Direct3D object, and the window it draws to goes last.
  std::unique_ptr<NativeWindow> window = HiddenWindow();
  Ref<IDirect3D8> direct3d{window ? Direct3DCreate8(220) : nullptr};
  Ref<IDirect3DDevice8> device;

  // Reports no failure itself: without a window or a Direct3D object the device stays empty, and
  // the benchmarks test for that before they use it.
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

// Times 2000 separate draws of four vertices. The quads are made before the loop, so building them
// is not timed.
void LayerSmallDraws(benchmark::State& state) {
  LayerSetup setup;
  if (!setup.device) return state.SkipWithError("no display for a device");
  IDirect3DDevice8* device = setup.device.get();
  std::vector<std::vector<ColorVertex>> quads;
  for (int i = 0; i < kSmallQuads; ++i) quads.push_back(SmallQuad(i));
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  // The quads share depth 0.5 and may overlap, so they are drawn without a depth test and the loop
  // clears the colour alone.
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  for (auto _ : state) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    device->BeginScene();
    device->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    for (const auto& quad : quads) {
      device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad.data(), sizeof(ColorVertex));
    }
    device->EndScene();
    // Called inside the timed loop, so its time counts as part of the frame.
    FinishRawDrawing();
  }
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
  // Both buffers are filled once, ahead of the loop, which then draws from them without locking
  // them again.
  vertexBuffer->Lock(0, vertexBytes, &data, D3DLOCK_DISCARD);
  std::memcpy(data, vertices.data(), vertexBytes);
  vertexBuffer->Unlock();
  indexBuffer->Lock(0, indexBytes, &data, D3DLOCK_DISCARD);
  std::memcpy(data, indices.data(), indexBytes);
  indexBuffer->Unlock();
  D3DXMATRIX projection;
  // The view is 90 degrees high, so at distance 2 it spans 4 units and the grid's 2 units cover
  // about 240 of the 480 pixels: less than a pixel a cell. RawLargeIndexed must use the same
  // numbers to stay comparable.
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
    // Buffers and vertex format are set again for each draw although they don't change, so the
    // measurement includes the layer's handling of repeated state.
    for (int draw = 0; draw < kGridDraws; ++draw) {
      device->SetStreamSource(0, vertexBuffer.get(), sizeof(SceneVertex));
      device->SetVertexShader(0x112);
      device->SetIndices(indexBuffer.get(), 0);
      device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(vertices.size()), 0,
                                   static_cast<UINT>(indices.size() / 3));
    }
    device->EndScene();
    FinishRawDrawing();
  }
  // The items are indices, not triangles: 4 * 390150 = 1560600 an iteration.
  state.SetItemsProcessed(state.iterations() * kGridDraws * static_cast<int64_t>(indices.size()));
}

// Joins the quads of LayerSmallDraws into one array, where quad i takes vertices 4 * i to 4 * i +
// 3.
void RawSmallDraws(benchmark::State& state) {
  std::vector<ColorVertex> quads;
  for (int i = 0; i < kSmallQuads; ++i) {
    const std::vector<ColorVertex> quad = SmallQuad(i);
    quads.insert(quads.end(), quad.begin(), quad.end());
  }
  // The frame loop is inside DrawRawQuads, which asks KeepRunning whether to go on. The clock
  // starts at the first such call, so setup done before it is not timed.
  if (!DrawRawQuads(kWidth, kHeight, quads, [&] { return state.KeepRunning(); })) {
    return state.SkipWithError("no display for GL");
  }
  state.SetItemsProcessed(state.iterations() * kSmallQuads);
}

void RawLargeIndexed(benchmark::State& state) {
  const auto vertices = GridVertices();
  const auto indices = GridIndices();
  D3DXMATRIX projection;
  D3DXMatrixPerspectiveFovRH(&projection, 1.5707964f, 4.0f / 3.0f, 1, 100);
  if (!DrawRawIndexed(kWidth, kHeight, vertices, indices, kGridDraws, projection,
                      [&] { return state.KeepRunning(); })) {
    return state.SkipWithError("no display for GL");
  }
  state.SetItemsProcessed(state.iterations() * kGridDraws * static_cast<int64_t>(indices.size()));
}

}  // namespace

// Benchmarks run in the order they are registered, so each layer result is printed next to its raw
// counterpart.
BENCHMARK(LayerSmallDraws)->Unit(benchmark::kMillisecond);
BENCHMARK(RawSmallDraws)->Unit(benchmark::kMillisecond);
BENCHMARK(LayerLargeIndexed)->Unit(benchmark::kMillisecond);
BENCHMARK(RawLargeIndexed)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
