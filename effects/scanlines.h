#pragma once

#include <cstdint>

#include "script/effect.h"

// Draws nothing: it selects its slot once per frame for its duration, so that the slot is
// cleared when its per-frame clear is armed. Parameter: duration in milliseconds.
class Scanlines final : public Effect {
 public:
  explicit Scanlines(const ParamList& params);
  bool Render(std::int32_t elapsed) override;

 private:
  std::int32_t duration_;
};
