#include "effects/thick_grid.h"

#include <algorithm>
#include <cmath>

#include "effects/effect_support.h"
#include "script/effect_registry.h"
#include "stage/screen_vertex.h"

namespace {

const EffectFactoryFor<ThickGrid> factory;
const RegisterEffect registration("ThickGrid", factory);

using Vertex = ColoredScreenVertex;
constexpr D3DCOLOR kBar = 0x00000000;
constexpr D3DCOLOR kOutline = 0x00FFFFFF;
constexpr int kRows = 4;  // cells between the five horizontal bars

// Which of count lines at a pitch from 0 can show on `shown` pixels: those that start before
// one pixel past them (a margin for the rasteriser's rounding), and where the pitch is below a
// pixel only every step-th, so that no more are drawn than there are pixels to show them.
struct ShownLines {
  std::int64_t count;
  std::int64_t step;
};

ShownLines Shown(std::int64_t count, float pitch, float shown) {
  if (!(pitch > 0.0f)) return {count, 1};
  const std::int64_t step =
      pitch < 1.0f
          ? std::max<std::int64_t>(SaturatingTruncation<std::int64_t>(std::ceil(1.0f / pitch)), 1)
          : 1;
  const std::int64_t reach = SaturatingTruncation<std::int64_t>((shown + 1.0f) / pitch);
  return {reach < count ? reach + 1 : count, step};
}

// An offset kept inside [0, extent), stopping just short of the far edge.
float Clamp(float offset, float extent) {
  if (offset < 0.0f) return 0.0f;
  return offset >= extent ? extent - 0.01f : offset;
}

}  // namespace

ThickGrid::ThickGrid(const ParamList& params, const ShowServices& services)
    : output_(services), duration_(ParamAt(params, 0).integer) {}

bool ThickGrid::Ended(std::int32_t elapsed) const { return elapsed > duration_; }

bool ThickGrid::Render(std::int32_t elapsed) {
  if (Ended(elapsed)) return false;
  const auto area = output_.SelectTarget(target);
  if (!area || area->width <= 0.0f || area->height <= 0.0f) return true;
  const float X = area->x, Y = area->y, W = area->width, H = area->height;
  const float t = 0.05f * H;
  // Saturated: a wide, low viewport asks for more upright bars than any int holds.
  const std::int64_t columns =
      std::max<std::int64_t>(SaturatingTruncation<std::int64_t>(4.0f * W / H + 1.0f), 2);
  const float px = (W - t) / static_cast<float>(columns - 1);
  const float py = (H - t) / kRows;
  const ShownLines across = Shown(columns, px, area->shownWidth);
  const ShownLines down = Shown(kRows + 1, py, area->shownHeight);
  auto clampX = [W](float x) { return Clamp(x, W); };
  auto clampY = [H](float y) { return Clamp(y, H); };

  IDirect3DDevice8* device = area->device;
  const FlatDrawState flat(device);
  device->SetTexture(0, nullptr);
  auto vertex = [](float x, float y, D3DCOLOR color) { return Vertex{x, y, 1.0f, 1.0f, color}; };

  for (std::int64_t i = 0; i < down.count; i += down.step) {
    const float y0 = clampY(static_cast<float>(i) * py), y1 = clampY(y0 + t);
    const Vertex bar[4] = {vertex(X, Y + y0, kBar), vertex(X, Y + y1, kBar),
                           vertex(X + W - 0.01f, Y + y0, kBar),
                           vertex(X + W - 0.01f, Y + y1, kBar)};
    DrawScreenVertices<Vertex>(device, D3DPT_TRIANGLESTRIP, 2, bar);
  }
  for (std::int64_t j = 0; j < across.count; j += across.step) {
    const float x0 = clampX(static_cast<float>(j) * px), x1 = clampX(x0 + t);
    const Vertex bar[4] = {vertex(X + x0, Y, kBar), vertex(X + x0, Y + H - 0.01f, kBar),
                           vertex(X + x1, Y, kBar), vertex(X + x1, Y + H - 0.01f, kBar)};
    DrawScreenVertices<Vertex>(device, D3DPT_TRIANGLESTRIP, 2, bar);
  }
  // A cell shows only where the bar before it does.
  for (std::int64_t i = 1; i < std::min<std::int64_t>(kRows + 1, down.count + 1); i += down.step) {
    const float yA = clampY(static_cast<float>(i - 1) * py + t + 1.0f);
    const float yB = clampY(static_cast<float>(i) * py - 1.0f);
    for (std::int64_t j = 1; j < std::min(columns, across.count + 1); j += across.step) {
      const float xA = clampX(static_cast<float>(j - 1) * px + t + 1.0f);
      const float xB = clampX(static_cast<float>(j) * px - 1.0f);
      const Vertex outline[5] = {vertex(X + xA, Y + yA, kOutline), vertex(X + xA, Y + yB, kOutline),
                                 vertex(X + xB, Y + yB, kOutline), vertex(X + xB, Y + yA, kOutline),
                                 vertex(X + xA, Y + yA, kOutline)};
      DrawScreenVertices<Vertex>(device, D3DPT_LINESTRIP, 4, outline);
    }
  }
  return true;
}
