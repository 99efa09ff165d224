#pragma once

#include <cstdint>

#include "effects/effect_support.h"
#include "platform/d3d8_device.h"
#include "script/effect.h"

// Lays a solid colour over the whole viewport with an opacity that changes linearly over the
// duration: from none to full, or reversed from full to none. Parameters: colour (its alpha byte
// is not used), reverse (nonzero), duration in milliseconds.
//
// Before the effect's time 0 the opacity is that of time 0 and, with a duration of 0 or less,
// the colour is drawn at its end opacity (full, or none when reversed), so the opacity never
// divides by zero or leaves 0 to 255. A frame in which the one-texel texture cannot be made
// draws nothing.
class Fade final : public Effect {
 public:
  Fade(const ParamList& params, const ShowServices& services);
  bool Render(std::int32_t elapsed) override;
  bool Ended(std::int32_t elapsed) const override;

  // Opacity 0 to 255 at elapsed milliseconds.
  std::int32_t Alpha(std::int32_t elapsed) const;

 private:
  EffectOutput output_;
  D3DCOLOR color_;
  bool reverse_;
  std::int32_t duration_;
};
