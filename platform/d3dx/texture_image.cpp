#include "platform/d3dx/texture_image.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <span>

namespace {

// A header of a few bytes can claim an image of gigabytes, which the decoders allocate and clear
// before they find the data missing, and a JPEG cut short is decoded whole, its missing part
// grey. The bound is the texels of a 4096 × 4096 texture, the largest that the devices of the
// format's time made: a show needs no more, and a file of a few bytes costs at most some
// 250 MB and a fraction of a second.
constexpr std::uint64_t kLargestImageTexels = std::uint64_t{4096} * 4096;

struct SurfaceDeleter {
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

using Bytes = std::span<const std::uint8_t>;

std::uint64_t Little(Bytes bytes, std::size_t offset, std::size_t count) {
  std::uint64_t value = 0;
  for (std::size_t i = count; i-- > 0;) value = value << 8 | bytes[offset + i];
  return value;
}

std::uint64_t Big(Bytes bytes, std::size_t offset, std::size_t count) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < count; ++i) value = value << 8 | bytes[offset + i];
  return value;
}

// The texel count that each format's header claims; nothing when the header is cut short.
std::optional<std::uint64_t> BmpTexels(Bytes bytes) {
  if (bytes.size() < 26) return std::nullopt;
  if (Little(bytes, 14, 4) == 12) return Little(bytes, 18, 2) * Little(bytes, 20, 2);
  // Both sizes are signed; a negative height means rows top to bottom.
  const auto magnitude = [&](std::size_t offset) {
    const std::int64_t value = static_cast<std::int32_t>(Little(bytes, offset, 4));
    return static_cast<std::uint64_t>(value < 0 ? -value : value);
  };
  return magnitude(18) * magnitude(22);
}

std::optional<std::uint64_t> PngTexels(Bytes bytes) {
  if (bytes.size() < 24) return std::nullopt;
  return Big(bytes, 16, 4) * Big(bytes, 20, 4);
}

// Walks the markers as the JPEG library does (bytes between segments skipped, fill bytes too)
// up to the first frame header.
std::optional<std::uint64_t> JpegTexels(Bytes bytes) {
  std::size_t position = 2;
  while (true) {
    while (position < bytes.size() && bytes[position] != 0xFF) ++position;
    while (position < bytes.size() && bytes[position] == 0xFF) ++position;
    if (position >= bytes.size()) return std::nullopt;
    const std::uint8_t marker = bytes[position++];
    if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
    if (marker == 0xD9 || marker == 0xDA) return std::nullopt;  // no frame before the data
    const bool frame =
        marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (bytes.size() - position < 7) return std::nullopt;
      return Big(bytes, position + 3, 2) * Big(bytes, position + 5, 2);
    }
    if (bytes.size() - position < 2) return std::nullopt;
    const std::uint64_t length = Big(bytes, position, 2);
    if (length < 2) return std::nullopt;
    position += length;
  }
}

std::optional<std::uint64_t> TgaTexels(Bytes bytes) {
  if (bytes.size() < 18) return std::nullopt;
  return Little(bytes, 12, 2) * Little(bytes, 14, 2);
}

struct ImageFormat {
  int (*is)(SDL_RWops*);  // nullptr: no signature
  std::optional<std::uint64_t> (*texels)(Bytes);
  SDL_Surface* (*load)(SDL_RWops*);
};

// The formats read, with signatures first; TGA carries none and is tried last, also for files
// that looked like another format but did not decode as one.
constexpr ImageFormat kFormats[] = {
    {IMG_isBMP, BmpTexels, IMG_LoadBMP_RW},
    {IMG_isJPG, JpegTexels, IMG_LoadJPG_RW},
    {IMG_isPNG, PngTexels, IMG_LoadPNG_RW},
    {nullptr, TgaTexels, IMG_LoadTGA_RW},
};

SDL_Surface* Load(const ImageFormat& format, Bytes bytes) {
  SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  SDL_Surface* decoded = nullptr;
  if (!format.is || format.is(source)) {
    const std::optional<std::uint64_t> texels = format.texels(bytes);
    if (texels && *texels <= kLargestImageTexels) decoded = format.load(source);
  }
  SDL_RWclose(source);
  return decoded;
}

SurfacePtr DecodeSurface(const void* data, UINT size) {
  const Bytes bytes(static_cast<const std::uint8_t*>(data), size);
  for (const ImageFormat& format : kFormats) {
    if (SDL_Surface* decoded = Load(format, bytes)) {
      SurfacePtr owned(decoded);
      return SurfacePtr(SDL_ConvertSurfaceFormat(owned.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    }
  }
  return nullptr;
}

}  // namespace

std::optional<TexelImage> DecodeImageFile(const void* data, UINT size) {
  const SurfacePtr surface = DecodeSurface(data, size);
  if (!surface) return std::nullopt;
  TexelImage image{static_cast<UINT>(surface->w), static_cast<UINT>(surface->h), {}};
  image.texels.resize(static_cast<std::size_t>(image.width) * image.height);
  // A TGA may declare no columns or no rows; such an image has no texels to copy.
  if (image.texels.empty()) return image;
  SDL_LockSurface(surface.get());
  for (UINT y = 0; y < image.height; ++y) {
    std::memcpy(image.texels.data() + static_cast<std::size_t>(y) * image.width,
                static_cast<const std::uint8_t*>(surface->pixels) +
                    static_cast<std::size_t>(y) * static_cast<std::size_t>(surface->pitch),
                static_cast<std::size_t>(image.width) * 4);
  }
  SDL_UnlockSurface(surface.get());
  return image;
}

TexelImage PlaceImage(const TexelImage& image, UINT width, UINT height, D3DCOLOR colorKey) {
  TexelImage placed{width, height, std::vector<std::uint32_t>(std::size_t{width} * height, 0)};
  for (UINT y = 0; y < std::min(height, image.height); ++y) {
    const std::uint32_t* row = image.texels.data() + std::size_t{y} * image.width;
    for (UINT x = 0; x < std::min(width, image.width); ++x) {
      placed.texels[std::size_t{y} * width + x] = colorKey != 0 && row[x] == colorKey ? 0 : row[x];
    }
  }
  return placed;
}

TexelImage HalveImage(const TexelImage& level) {
  const UINT width = level.width;
  const UINT height = level.height;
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
        texel |= ((sums[channel] + count / 2) / count) << (channel * 8);
      }
      out.texels[std::size_t{y} * out.width + x] = texel;
    }
  }
  return out;
}
