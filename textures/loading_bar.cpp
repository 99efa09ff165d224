/*
 * Draws loading progress as flat rectangles in screen coordinates. Draw selects slot 0, takes the
 * bar's position from that slot's viewport, fills twelve vertices through PutRectangle and
 * presents them as one frame. Finish needs no scene: it clears the back buffer to black and
 * presents that.
 */
#include "textures/loading_bar.h"

#include <array>
#include <utility>

#include "stage/screen_vertex.h"

namespace {

constexpr D3DCOLOR kFrameColor = 0x777777;
constexpr D3DCOLOR kBarColor = 0xAAAAAA;

// Two triangles: (left, top), (left, bottom), (right, top) and (right, bottom), (left, bottom),
// (right, top).
void PutRectangle(ColoredScreenVertex* out, float left, float top, float right, float bottom,
                  D3DCOLOR color) {
  const std::array<std::pair<float, float>, 6> corners = {
      {{left, top}, {left, bottom}, {right, top}, {right, bottom}, {left, bottom}, {right, top}}};
  for (std::size_t i = 0; i < corners.size(); ++i) {
    out[i] = {corners[i].first, corners[i].second, 1.0f, 1.0f, color};
  }
}

}  // namespace

void LoadingBar::Draw(float progress) {
  targets_.ArmClears();
  targets_.Select(0, 0);
  const D3DVIEWPORT8& viewport = targets_.Slot(0).viewport;
  const auto x = static_cast<float>(viewport.X);
  const auto width = static_cast<float>(viewport.Width);
  const auto cy = static_cast<float>(viewport.Y + (viewport.Height >> 1));

  IDirect3DDevice8* device = display_.device();
  device->BeginScene();
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  // PutRectangle's two triangles wind in opposite directions, so culling either way would lose
  // half of each rectangle.
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->SetRenderState(D3DRS_DITHERENABLE, TRUE);

  std::array<ColoredScreenVertex, 12> vertices;
  PutRectangle(&vertices[0], x + 0.01f, cy - 15, x + width - 0.01f, cy + 15, kFrameColor);
  // The bar sits 4 pixels inside the frame on each side: with x 0, width 640 and progress 0.5 it
  // runs from 4 to 4 + 632 * 0.5 = 320. At 0 it has no width.
  PutRectangle(&vertices[6], x + 4, cy - 11, x + 4 + (width - 8) * progress, cy + 11, kBarColor);
  // With the depth test off, order decides what shows: the bar's triangles come second and cover
  // the frame's.
  DrawScreenVertices<ColoredScreenVertex>(device, D3DPT_TRIANGLELIST, 4, vertices);

  // The cull mode and dithering stay as the bar set them: the show's first frames inherit them.
  device->SetRenderState(D3DRS_ZENABLE, TRUE);
  device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  device->SetRenderState(D3DRS_LIGHTING, TRUE);
  device->EndScene();
  device->Present(nullptr, nullptr, nullptr, nullptr);
}

void LoadingBar::Finish() {
  IDirect3DDevice8* device = display_.device();
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 0.0f, 0);
  device->Present(nullptr, nullptr, nullptr, nullptr);
}
