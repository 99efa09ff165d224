#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3d8_types.h"

// Picture files as the tools write them (captured frames, the bundled show's pictures, the
// icons) and as tests make them. Reading goes through DecodeImageFile
// (platform/d3dx/texture_image.h), the decoder the textures use.

// Rows of 32-bit texels laid out as A8R8G8B8, top to bottom, pitch bytes apart; without alpha
// the top byte is ignored (X8R8G8B8) and the file has none.
struct TexelRows {
  const void* bits = nullptr;
  UINT width = 0;
  UINT height = 0;
  UINT pitch = 0;
  bool alpha = false;
};

enum class PictureFormat {
  Bmp,              // 24 bits, or 32 with alpha (a version 4 header)
  Png,              // 8-bit RGB, or RGBA with alpha, at the libraries' default compression
  Jpeg,             // baseline, alpha dropped
  ProgressiveJpeg,  // the JPEG library's own progression of 10 scans
};

// The whole file of the picture; the same texels give the same bytes. JPEGs are of quality 1
// to 100. Throws std::runtime_error with the library's reason when it cannot encode them.
std::vector<std::uint8_t> EncodePicture(const TexelRows& rows, PictureFormat format,
                                        int quality = 90);
