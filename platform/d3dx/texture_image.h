#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/d3d8_types.h"

// The pixels of a texture level before they go to the device: 32-bit texels laid out as
// A8R8G8B8, rows top to bottom. Kept apart from the upload so that it runs without a device.
struct TexelImage {
  UINT width = 0;
  UINT height = 0;
  std::vector<std::uint32_t> texels;
};

// Decodes a BMP, PNG, JPEG or TGA file in memory; nothing when the bytes are none of them, when
// the file ends before the image it announces (a JPEG without its end marker, a TGA short of its
// pixels, a PNG short of any chunk) or is inconsistent as its decoder sees it, or when the header
// claims more than 4096 × 4096 texels, or a JPEG holds more than 256 scans. The other formats that
// SDL_image knows and giant images are refused, as no show needs them and each is a way for a few
// bytes of outside input to reach a large decoder or a large allocation. Decoding prints nothing
// and ends within the bytes given.
std::optional<TexelImage> DecodeImageFile(const void* data, UINT size);

// The image unscaled at the top left of a width × height level, the rest transparent black,
// texels equal to a non-zero colour key made transparent black too.
TexelImage PlaceImage(const TexelImage& image, UINT width, UINT height, D3DCOLOR colorKey);

// The next level down: each texel the mean of the 2 × 2 (or 2 × 1) texels it covers.
TexelImage HalveImage(const TexelImage& level);
