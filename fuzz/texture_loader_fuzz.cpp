// Decodes arbitrary bytes as an image file and builds every level of its texture, as the
// texture loader does before it hands the texels to the device: the image placed at the top
// left of a power-of-two level, its first texel's colour cut out as the colour key, then halved
// down to one texel.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "platform/d3dx/texture_image.h"

namespace {
// Levels are cut to 2048 × 2048, as a device's limit cuts them in the player: larger ones run
// the same loops, only slower under the sanitizers.
constexpr UINT kLargestLevel = 2048;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::optional<TexelImage> image = DecodeImageFile(data, static_cast<UINT>(size));
  if (!image) return 0;
  if (image->texels.size() != std::size_t{image->width} * image->height) std::abort();
  const D3DCOLOR colorKey = image->texels.empty() ? 0 : image->texels.front();
  const UINT width = std::min(std::bit_ceil(std::max(image->width, 1u)), kLargestLevel);
  const UINT height = std::min(std::bit_ceil(std::max(image->height, 1u)), kLargestLevel);
  TexelImage level = PlaceImage(*image, width, height, colorKey);
  while (level.width > 1 || level.height > 1) {
    level = HalveImage(level);
    if (level.texels.size() != std::size_t{level.width} * level.height) std::abort();
  }
  return 0;
}
