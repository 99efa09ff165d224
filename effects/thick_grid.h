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
// Bars and cells that start more than a pixel beyond the target's surface are not drawn (a
// viewport asked far wider than the surface it got), and where bars or rows of cells are closer
// than a pixel only every k-th is drawn, k the pixel over the pitch rounded up: at most one a
// pixel, whatever the viewport's numbers. Well-formed viewports draw every bar and cell.
class ThickGrid final : public Effect {
 public:
  ThickGrid(const ParamList& params, const ShowServices& services);
  bool Render(std::int32_t elapsed) override;
  bool Ended(std::int32_t elapsed) const override;

 private:
  EffectOutput output_;
  std::int32_t duration_;
};
