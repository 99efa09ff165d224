#pragma once

#include <cstdint>

#include "effects/effect_support.h"
#include "script/effect.h"

// Copies the picture of a source render-target slot onto its own slot's viewport through a grid
// of 20 columns whose inner vertices wobble along sine waves; the wobble eases in over the first
// two seconds and out over the last two. Parameters: source slot, duration in milliseconds.
//
// A source slot outside the table or never created has no size to take the grid from, and a
// source so wide that the grid would get fewer than two rows has nothing to show: either way
// nothing is drawn. The rows are at most one more than the pixel rows of the effect's own
// viewport that lie on its surface, and at most 3276, the most whose vertices 16-bit indices
// number: a source far taller than wide gets a coarser grid of the same wobble, well-formed ones
// keep theirs. Before the effect's time 0 the grid does not wobble. A source equal to the
// effect's own slot is not refused; the device then samples the picture it is drawing into.
class DeformTarget final : public Effect {
 public:
  DeformTarget(const ParamList& params, const ShowServices& services);
  bool Render(std::int32_t elapsed) override;
  bool Ended(std::int32_t elapsed) const override;

  // How far the vertices move at elapsed milliseconds, as a fraction of the viewport.
  float Amplitude(std::int32_t elapsed) const;

 private:
  EffectOutput output_;
  std::int32_t sourceSlot_;
  std::int32_t duration_;
};
