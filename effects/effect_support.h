#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>

#include "platform/d3d8_device.h"
#include "script/effect.h"
#include "script/param.h"

class Display;
class RenderTargets;

// The factory of an effect type that reads its own fields from its parameters (a missing
// parameter reads as 0 or empty text) and keeps the services it uses.
template <class EffectType>
class EffectFactoryFor final : public EffectFactory {
 public:
  std::unique_ptr<Effect> Create(const ParamList& params,
                                 const ShowServices& services) const override {
    return std::make_unique<EffectType>(params, services);
  }
};

// The device and the viewport, in pixels, that an effect draws into in this frame, with how much
// of the viewport lies on the target's surface: a viewport asked larger than its surface (the
// device refuses it and draws on the whole surface) shows only that much.
struct DrawTarget {
  IDirect3DDevice8* device;
  float x, y, width, height;
  float shownWidth, shownHeight;
};

// A float computed from a file's numbers as a whole number, truncated toward zero; values beyond
// the type's range give its limits and NaN gives 0, where a plain conversion is undefined.
template <std::integral Integer>
Integer SaturatingTruncation(float value) {
  using Limits = std::numeric_limits<Integer>;
  if (std::isnan(value)) return 0;
  if (value >= static_cast<float>(Limits::max())) return Limits::max();
  if (value <= static_cast<float>(Limits::min())) return Limits::min();
  return static_cast<Integer>(value);
}

// The display and the render-target table an effect draws through, kept from the show's
// services.
class EffectOutput {
 public:
  explicit EffectOutput(const ShowServices& services);

  // Selects the slot with clear colour 0. A slot that does not exist or holds nothing leaves
  // the device on the target selected before it, so the viewport returned is always the current
  // slot's: the effect covers what the device really draws into. None when there is no device
  // or no render-target table yet.
  std::optional<DrawTarget> SelectTarget(std::int32_t slot) const;

  IDirect3DDevice8* device() const;
  RenderTargets& targets() const { return targets_; }

 private:
  Display& display_;
  RenderTargets& targets_;
};

// The states of pre-transformed drawing: no depth test or writes, no lighting, no culling,
// dithering on. Depth and lighting come back on at the end of the scope, as every effect leaves
// them for the next one.
class FlatDrawState {
 public:
  explicit FlatDrawState(IDirect3DDevice8* device);
  ~FlatDrawState();
  FlatDrawState(const FlatDrawState&) = delete;
  FlatDrawState& operator=(const FlatDrawState&) = delete;

 private:
  IDirect3DDevice8* device_;
};
