#pragma once

#include <cstdint>
#include <string>

#include "effects/effect_support.h"
#include "script/effect.h"

class TextureLibrary;

// A texture of the library as a still 4:3 picture, as high as the viewport and centred across
// it. Parameters: the texture's name, duration in milliseconds. The name is looked up every
// frame; a name the library does not hold draws the picture's area untextured.
class Image final : public Effect {
 public:
  Image(const ParamList& params, const ShowServices& services);
  bool Render(std::int32_t elapsed) override;
  bool Ended(std::int32_t elapsed) const override;

 private:
  EffectOutput output_;
  const TextureLibrary& textures_;
  std::string textureName_;
  std::int32_t duration_;
};
