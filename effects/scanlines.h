#pragma once

#include <cstdint>

#include "effects/effect_support.h"
#include "script/effect.h"

// Draws nothing: it selects its slot once per frame for its duration, so that the slot is
// cleared when its per-frame clear is armed. Parameter: duration in milliseconds.
class Scanlines final : public Effect {
 public:
  Scanlines(const ParamList& params, const ShowServices& services);
  bool Render(std::int32_t elapsed) override;
  bool Ended(std::int32_t elapsed) const override;

 private:
  EffectOutput output_;
  std::int32_t duration_;
};
