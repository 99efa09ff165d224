/*
 * Redraws the picture of a source slot into the effect's own slot as a wobbling mesh whose
 * vertices are computed anew each frame. Render selects its slot, checks the source and picks a
 * row count from the source's shape. It then moves each inner vertex along sine waves whose size
 * comes from Amplitude and whose phase follows elapsed time. Texture coordinates stay evenly
 * spaced, so only the positions bend the picture.
 */
#include "effects/deform_target.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "effects/effect_support.h"
#include "effects/grid_indices.h"
#include "script/effect_registry.h"
#include "stage/render_targets.h"
#include "stage/screen_vertex.h"

namespace {

const EffectFactoryFor<DeformTarget> factory;
const RegisterEffect registration("DeformTarget", factory);

// Two numbers in Render hang on this count: the 20.0f in the row formula and 0.05263158f, which is
// 1/19, the step between columns.
constexpr int kColumns = 20;
constexpr float kWave = 20.94395f;  // 10/3 periods across the viewport
constexpr std::int64_t kEase = 2000;
// The rows whose vertices 16-bit indices can number.
constexpr std::int64_t kMostRows = 65536 / kColumns;

}  // namespace

DeformTarget::DeformTarget(const ParamList& params, const ShowServices& services)
    : output_(services),
      sourceSlot_(ParamAt(params, 0).integer),
      duration_(ParamAt(params, 1).integer) {}

float DeformTarget::Amplitude(std::int32_t elapsed) const {
  const std::int64_t left = std::int64_t{duration_} - elapsed;
  if (elapsed < 0) return 0.0f;
  // Tested before the ease-in, so the ease-out wins where both apply: with a duration of 3000,
  // elapsed 1200 leaves 1800 and gives 0.009. Both slopes meet the full 0.01 at 2000 ms, as 2000 ×
  // 5e-6 = 0.01.
  if (left < kEase) return static_cast<float>(left) * 5e-6f;
  if (elapsed < kEase) return static_cast<float>(elapsed) * 5e-6f;
  return 0.01f;
}

bool DeformTarget::Ended(std::int32_t elapsed) const { return elapsed > duration_; }

bool DeformTarget::Render(std::int32_t elapsed) {
  if (Ended(elapsed)) return false;
  const auto area = output_.SelectTarget(target);
  if (!area) return true;
  RenderTargets& targets = output_.targets();
  if (sourceSlot_ < 0 || static_cast<UINT>(sourceSlot_) >= targets.Count()) return true;
  const auto source = static_cast<UINT>(sourceSlot_);
  const RenderTarget& slot = targets.Slot(source);
  if (slot.width == 0 || slot.height == 0 || slot.viewport.Width == 0 ||
      slot.viewport.Height == 0) {
    return true;
  }
  // Saturated, as a tall, narrow source asks for more rows than any int holds; then at most one
  // band of cells a pixel row of the target that shows them.
  const auto rows = static_cast<int>(
      std::min({SaturatingTruncation<std::int64_t>(20.0f / targets.AspectRatio(source)),
                static_cast<std::int64_t>(area->shownHeight) + 1, kMostRows}));
  // A single row would make rowStep a division by zero. Aspect ratios above 10 end here, as 20 /
  // 10 = 2.
  if (rows < 2) return true;

  IDirect3DDevice8* device = area->device;
  const FlatDrawState flat(device);
  device->SetRenderState(D3DRS_WRAP0, D3DWRAP_U | D3DWRAP_V);
  targets.BindTexture(source, 0);
  auto [us, vs] = targets.TexCoordScale(source);
  us *= 0.99f;
  vs *= 0.99f;
  const float rowStep = 1.0f / static_cast<float>(rows - 1);
  const float a = Amplitude(elapsed);
  // A wave repeats every 0.3 of the viewport, so this drift brings the columns back after 750 ms
  // and the rows, at 0.0003, after 1000 ms.
  const float pu = static_cast<float>(elapsed) * 0.0004f;
  const float pv = static_cast<float>(elapsed) * 0.0003f;

  std::vector<TexturedScreenVertex> vertices;
  vertices.reserve(static_cast<std::size_t>(rows * kColumns));
  for (int r = 0; r < rows; ++r) {
    const float t = static_cast<float>(r) * rowStep;
    // The outer rows and columns stay on the viewport's edges.
    const float ra = (r == 0 || r == rows - 1) ? 0.0f : a;
    const float y = area->y + (area->height - 0.001f) * (t + ra * std::sin((t + pv) * kWave));
    const float v = t * vs + 0.001f;
    for (int c = 0; c < kColumns; ++c) {
      const float s = static_cast<float>(c) * 0.05263158f;
      const float ca = (c == 0 || c == kColumns - 1) ? 0.0f : ra;
      const float x = area->x + (area->width - 0.001f) * (s + ca * std::sin((s + pu) * kWave));
      vertices.push_back({x, y, 0.0f, 0.0f, s * us + 0.001f, v});
    }
  }
  const std::vector<std::uint16_t> indices = GridIndices(rows, kColumns);
  DrawIndexedScreenVertices<TexturedScreenVertex>(device, vertices, indices);
  // FlatDrawState does not cover texture wrapping, so it is reset here for later draws.
  device->SetRenderState(D3DRS_WRAP0, 0);
  return true;
}
