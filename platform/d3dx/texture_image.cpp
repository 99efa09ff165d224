#include "platform/d3dx/texture_image.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <span>

#include "base/limits.h"
#include "platform/d3dx/png_image.h"
#include "platform/d3dx8.h"
#include "platform/testing.h"

namespace {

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

// The texel count that each format's header claims; nothing when the file is cut short before
// the end of what its header announces.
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

// The entropy-coded data of a scan runs up to the next marker: a 0xFF byte followed by one that
// is neither a stuffed 0x00 nor a restart marker. Where that marker's 0xFF bytes begin; the
// end when there is none.
std::size_t EndOfScanData(Bytes bytes, std::size_t position) {
  for (; position + 1 < bytes.size(); ++position) {
    if (bytes[position] != 0xFF) continue;
    const std::uint8_t next = bytes[position + 1];
    if (next != 0x00 && next != 0xFF && (next < 0xD0 || next > 0xD7)) return position;
  }
  return bytes.size();
}

// The JPEG library decodes every scan over all of the image's blocks, and takes a scan again
// that repeats one before it: 16 bytes of a repeated scan cost a pass over a 4096 × 4096 image,
// so a file of a megabyte took half a minute. Encoders write a dozen scans (the library's own
// progression has 10); more than this many are refused.
constexpr std::size_t kMostJpegScans = 256;

// Walks the markers as the JPEG library does (bytes between segments skipped, fill bytes too),
// through every scan up to the end-of-image marker: a file cut short anywhere before it would be
// decoded with its missing part grey, so it counts as cut short.
std::optional<std::uint64_t> JpegTexels(Bytes bytes) {
  std::optional<std::uint64_t> texels;
  std::size_t scans = 0;
  std::size_t position = 2;
  while (true) {
    while (position < bytes.size() && bytes[position] != 0xFF) ++position;
    while (position < bytes.size() && bytes[position] == 0xFF) ++position;
    if (position >= bytes.size()) return std::nullopt;
    const std::uint8_t marker = bytes[position++];
    if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;
    if (marker == 0xD9) return texels;
    if (bytes.size() - position < 2) return std::nullopt;
    const std::uint64_t length = Big(bytes, position, 2);
    if (length < 2 || length > bytes.size() - position) return std::nullopt;
    const bool frame =
        marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame && !texels) {
      if (length < 7) return std::nullopt;
      texels = Big(bytes, position + 3, 2) * Big(bytes, position + 5, 2);
    }
    if (marker == 0xDA && (!texels || ++scans > kMostJpegScans)) return std::nullopt;
    position += length;
    if (marker == 0xDA) position = EndOfScanData(bytes, position);
  }
}

// The bytes that a TGA's pixels take, from the header's sizes; the run-length packets of the
// compressed types are walked until they have covered every texel.
std::optional<std::uint64_t> TgaTexels(Bytes bytes) {
  if (bytes.size() < 18) return std::nullopt;
  const std::uint64_t texels = Little(bytes, 12, 2) * Little(bytes, 14, 2);
  const std::uint64_t texelBytes = (bytes[16] + 7) / 8;
  const std::uint64_t mapBytes = bytes[1] != 0 ? Little(bytes, 5, 2) * ((bytes[7] + 7) / 8) : 0;
  std::uint64_t position = 18 + bytes[0] + mapBytes;
  const std::uint8_t type = bytes[2];
  if (type == 1 || type == 2 || type == 3) {
    if (position + texels * texelBytes > bytes.size()) return std::nullopt;
  } else if (type == 9 || type == 10 || type == 11) {
    for (std::uint64_t covered = 0; covered < texels;) {
      if (position >= bytes.size()) return std::nullopt;
      const std::uint8_t packet = bytes[position++];
      const std::uint64_t count = (packet & 0x7Fu) + 1;
      position += (packet & 0x80u) ? texelBytes : count * texelBytes;
      covered += count;
    }
    if (position > bytes.size()) return std::nullopt;
  }
  return texels;
}

// The formats that SDL_image reads, once the bytes are known to hold all that the header claims
// and no more texels than the bound.
template <std::optional<std::uint64_t> (*Texels)(Bytes), SDL_Surface* (*Load)(SDL_RWops*)>
std::optional<TexelImage> DecodeWithSdl(Bytes bytes) {
  const std::optional<std::uint64_t> texels = Texels(bytes);
  if (!texels || *texels > limits::kLargestImageTexels) return std::nullopt;
  SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  const SurfacePtr decoded(Load(source));
  SDL_RWclose(source);
  if (!decoded) return std::nullopt;
  const SurfacePtr surface(SDL_ConvertSurfaceFormat(decoded.get(), SDL_PIXELFORMAT_ARGB8888, 0));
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

// SDL_image's PNG reader ignores a read that comes back short, so a chunk whose length runs past
// the end of the file makes libpng read on forever; libpng is used directly instead.
std::optional<TexelImage> DecodePngFile(Bytes bytes) {
  return DecodePng(bytes, limits::kLargestImageTexels);
}

struct ImageFormat {
  int (*is)(SDL_RWops*);  // nullptr: no signature
  std::optional<TexelImage> (*decode)(Bytes);
};

// The formats read, with signatures first; TGA carries none and is tried last, also for files
// that looked like another format but did not decode as one.
constexpr ImageFormat kFormats[] = {
    {IMG_isBMP, DecodeWithSdl<BmpTexels, IMG_LoadBMP_RW>},
    {IMG_isJPG, DecodeWithSdl<JpegTexels, IMG_LoadJPG_RW>},
    {IMG_isPNG, DecodePngFile},
    {nullptr, DecodeWithSdl<TgaTexels, IMG_LoadTGA_RW>},
};

bool HasSignature(const ImageFormat& format, Bytes bytes) {
  if (!format.is) return true;
  SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  const bool matches = format.is(source) != 0;
  SDL_RWclose(source);
  return matches;
}

}  // namespace

std::optional<TexelImage> DecodeImageFile(const void* data, UINT size) {
  const Bytes bytes(static_cast<const std::uint8_t*>(data), size);
  for (const ImageFormat& format : kFormats) {
    if (!HasSignature(format, bytes)) continue;
    if (std::optional<TexelImage> image = format.decode(bytes)) return image;
  }
  return std::nullopt;
}

// SDL keeps an error buffer for each thread that has called it, freed by itself only for the
// threads it started.
void D3DXEndDecodingThread() { SDL_TLSCleanup(); }

bool platform_testing::ImageLibraryReads(const void* data, UINT size) {
  const SurfacePtr surface(IMG_Load_RW(SDL_RWFromConstMem(data, static_cast<int>(size)), 1));
  return surface != nullptr;
}
