/*
 * Selects its slot once a frame until elapsed passes the duration, and ignores the viewport that
 * SelectTarget returns because there is nothing to draw.
 */
#include "effects/scanlines.h"

#include "effects/effect_support.h"
#include "script/effect_registry.h"

namespace {

const EffectFactoryFor<Scanlines> factory;
const RegisterEffect registration("Scanlines", factory);

}  // namespace

Scanlines::Scanlines(const ParamList& params, const ShowServices& services)
    : output_(services), duration_(ParamAt(params, 0).integer) {}

bool Scanlines::Ended(std::int32_t elapsed) const { return elapsed > duration_; }

bool Scanlines::Render(std::int32_t elapsed) {
  if (Ended(elapsed)) return false;
  output_.SelectTarget(target);
  return true;
}
