#pragma once

#include <cstdint>
#include <string>

#include "script/effect.h"

// A texture of the library as a still 4:3 picture, as high as the viewport and centred across
// it. Parameters: the texture's name, duration in milliseconds. The name is looked up every
// frame; a name the library does not hold draws the picture's area untextured.
class Image final : public Effect {
 public:
  explicit Image(const ParamList& params);
  bool Render(std::int32_t elapsed) override;

 private:
  std::string textureName_;
  std::int32_t duration_;
};
