/*
 * Fits a decoded image to a texture's size, then derives smaller levels by averaging blocks of
 * texels. Each HalveImage result can be the input of the next call, which gives the chain of
 * levels.
 */
#include <algorithm>

#include "platform/d3dx/texture_image.h"

// The steps from a decoded image to a texture's levels, the same whichever decoder read it.
TexelImage PlaceImage(const TexelImage& image, UINT width, UINT height, D3DCOLOR colorKey) {
  TexelImage placed{width, height, std::vector<std::uint32_t>(std::size_t{width} * height, 0)};
  for (UINT y = 0; y < std::min(height, image.height); ++y) {
    const std::uint32_t* row = image.texels.data() + std::size_t{y} * image.width;
    for (UINT x = 0; x < std::min(width, image.width); ++x) {
      // A key of 0 turns keying off. The comparison includes alpha, and a match becomes
      // transparent black.
      placed.texels[std::size_t{y} * width + x] = colorKey != 0 && row[x] == colorKey ? 0 : row[x];
    }
  }
  return placed;
}

TexelImage HalveImage(const TexelImage& level) {
  const UINT width = level.width;
  const UINT height = level.height;
  // A side stops at 1, and an odd last column or row is left out: 5 by 1 becomes 2 by 1.
  TexelImage out{std::max(1u, width / 2), std::max(1u, height / 2), {}};
  out.texels.resize(std::size_t{out.width} * out.height);
  for (UINT y = 0; y < out.height; ++y) {
    for (UINT x = 0; x < out.width; ++x) {
      UINT sums[4] = {0, 0, 0, 0};
      UINT count = 0;
      for (UINT dy = 0; dy < (height > 1 ? 2u : 1u); ++dy) {
        for (UINT dx = 0; dx < (width > 1 ? 2u : 1u); ++dx) {
          const std::uint32_t texel = level.texels[std::size_t{y * 2 + dy} * width + x * 2 + dx];
          for (int channel = 0; channel < 4; ++channel)
            sums[channel] += (texel >> (channel * 8)) & 0xFF;
          ++count;
        }
      }
      std::uint32_t texel = 0;
      for (int channel = 0; channel < 4; ++channel) {
        // Half the count is added to round to nearest: 10, 11, 11 and 11 sum to 43, and 45 / 4
        // gives 11.
        texel |= ((sums[channel] + count / 2) / count) << (channel * 8);
      }
      out.texels[std::size_t{y} * out.width + x] = texel;
    }
  }
  return out;
}
