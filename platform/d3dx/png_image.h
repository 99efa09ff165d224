#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "platform/d3dx/texture_image.h"

// Decodes a PNG file in memory with libpng, as 8-bit RGBA: 16-bit samples cut to their high
// byte, palettes, grey and transparency expanded. Nothing when the bytes end before the image
// does or anything in it is inconsistent (a CRC error in a critical chunk, too little image
// data, no IEND), or when the header claims more than largestTexels texels. Nothing is printed:
// libpng's warnings are dropped, and a damaged ancillary chunk is skipped as libpng does.
std::optional<TexelImage> DecodePng(std::span<const std::uint8_t> bytes,
                                    std::uint64_t largestTexels);
