#pragma once

#include <cstdint>

#include "script/layer.h"

// The effect a script's layer number holds, or none: for an empty layer and for a number
// outside the table.
inline Effect* LayerEffect(LayerTable& layers, std::int32_t layer) {
  if (!LayerTable::Valid(layer)) return nullptr;
  return layers[static_cast<std::size_t>(layer)].effect.get();
}
