#include "script/layer.h"

#include <algorithm>
#include <limits>

#include "base/assertion.h"

namespace {

// Clock time minus origin; the far ends of the 32-bit range hold instead of wrapping around.
std::int32_t Elapsed(std::int32_t now, std::int32_t origin) {
  using Limits = std::numeric_limits<std::int32_t>;
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(std::int64_t{now} - origin, Limits::min(), Limits::max()));
}

// The table exists before the program's main function runs, so it outlives every singleton
// made later and is destroyed, with the effects it still holds, at the end of the process.
[[maybe_unused]] const LayerTable& builtAtStart = LayerTable::Instance();

}  // namespace

void Layer::Install(std::unique_ptr<Effect> next) {
  effect = std::move(next);
  active = true;
}

void Layer::Render(std::int32_t now) {
  if (!active || !visible) return;
  DEMO_ASSERT(effect != nullptr);
  if (!effect->Render(Elapsed(now, effect->origin))) {
    effect.reset();
    active = false;
  }
}

bool Layer::EndsAt(std::int32_t now) const {
  return active && visible && effect->Ended(Elapsed(now, effect->origin));
}

LayerTable& LayerTable::Instance() {
  static LayerTable table;
  return table;
}

void LayerTable::Render(std::int32_t now) {
  for (auto layer = layers_.rbegin(); layer != layers_.rend(); ++layer) layer->Render(now);
}

bool LayerTable::AnyActive() const {
  return std::any_of(layers_.begin(), layers_.end(),
                     [](const Layer& layer) { return layer.active; });
}

void LayerTable::OnDeviceLost() {
  for (Layer& layer : layers_) {
    if (!layer.active) continue;
    DEMO_ASSERT(layer.effect != nullptr);
    layer.effect->OnDeviceLost();
  }
}
