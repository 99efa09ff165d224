#include "effects/scanlines.h"

#include "effects/effect_support.h"
#include "script/effect_registry.h"

namespace {

const EffectFactoryFor<Scanlines> factory;
const RegisterEffect registration("Scanlines", factory);

}  // namespace

Scanlines::Scanlines(const ParamList& params) : duration_(ParamAt(params, 0).integer) {}

bool Scanlines::Render(std::int32_t elapsed) {
  if (elapsed > duration_) return false;
  SelectTarget(target);
  return true;
}
