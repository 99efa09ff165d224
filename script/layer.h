#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/assertion.h"
#include "base/limits.h"
#include "script/effect.h"

// One of the eight places an effect is drawn from. Invariant (DEMO_ASSERT): active implies an
// effect.
struct Layer {
  bool active = false;  // holds an effect that has not finished
  bool visible = true;  // drawn when active; a hidden effect's clock keeps running
  std::unique_ptr<Effect> effect;

  // Puts the effect in the layer, destroying the one it held, and makes the layer active;
  // visible stays as it was.
  void Install(std::unique_ptr<Effect> next);
  // Draws the effect when the layer is active and visible. An effect that has finished is
  // destroyed at once and the layer becomes inactive.
  void Render(std::int32_t now);
  // Whether a frame at now would find the effect it draws finished (Effect::Ended): active,
  // visible and its effect's time over.
  bool EndsAt(std::int32_t now) const;
};

// The player's eight layers, 0 to 7, drawn from 7 down to 0 so that layer 0 ends up on top.
class LayerTable {
 public:
  static LayerTable& Instance();

  // Whether a script's layer number addresses a layer: negative numbers and 8 or more do not.
  static bool Valid(std::int32_t index) {
    return static_cast<std::uint32_t>(index) < limits::kLayers;
  }

  Layer& operator[](std::size_t index) {
    DEMO_ASSERT(index < limits::kLayers);
    return layers_[index];
  }
  const Layer& operator[](std::size_t index) const {
    DEMO_ASSERT(index < limits::kLayers);
    return layers_[index];
  }
  static constexpr std::size_t size() { return limits::kLayers; }

  // One frame at demo-clock time now: every active, visible layer from 7 down to 0.
  void Render(std::int32_t now);
  // The show goes on while this holds, hidden layers included.
  bool AnyActive() const;
  // Before a device reset: every active layer's effect, visible or not, in order 0 to 7.
  void OnDeviceLost();

 private:
  std::array<Layer, limits::kLayers> layers_;
};
