#pragma once

#include <cstdint>

#include "effects/effect_support.h"
#include "script/effect.h"

// Covers the viewport with a grid of thick black bars, five across and enough upright ones for
// roughly square cells, each cell outlined in white one pixel inside its bars. Parameter:
// duration in milliseconds.
//
// A viewport narrower than a quarter of its height still gets two upright bars, one at each
// side, so that the pitch between them never divides by zero; an empty viewport draws nothing.
class ThickGrid final : public Effect {
 public:
  ThickGrid(const ParamList& params, const ShowServices& services);
  bool Render(std::int32_t elapsed) override;

 private:
  EffectOutput output_;
  std::int32_t duration_;
};
