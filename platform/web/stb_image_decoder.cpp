// Images in the browser through stb_image (Debian's libstb): BMP, PNG, JPEG and TGA, as on the
// desktop. PNG, BMP and TGA decode to the same texels; stb's JPEG decoder rounds its inverse
// transform and colour conversion differently from libjpeg, by a level or two per channel.
#define STBI_ONLY_BMP
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_TGA
#define STBI_NO_STDIO
#define STBI_NO_FAILURE_STRINGS
// The largest texture of the format's time; a header claiming more is refused before decoding.
#define STBI_MAX_DIMENSIONS 4096
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include <memory>

#include "platform/d3dx/texture_image.h"
#include "platform/d3dx8.h"

std::optional<TexelImage> DecodeImageFile(const void* data, UINT size) {
  if (size > static_cast<UINT>(INT32_MAX)) return std::nullopt;
  const auto* bytes = static_cast<const stbi_uc*>(data);
  int width = 0, height = 0, channels = 0;
  if (!stbi_info_from_memory(bytes, static_cast<int>(size), &width, &height, &channels)) {
    return std::nullopt;
  }
  const std::unique_ptr<stbi_uc, void (*)(void*)> rgba(
      stbi_load_from_memory(bytes, static_cast<int>(size), &width, &height, &channels, 4),
      stbi_image_free);
  if (!rgba) return std::nullopt;
  TexelImage image{static_cast<UINT>(width), static_cast<UINT>(height), {}};
  image.texels.resize(static_cast<std::size_t>(width) * height);
  for (std::size_t i = 0; i < image.texels.size(); ++i) {
    const stbi_uc* texel = rgba.get() + i * 4;
    image.texels[i] = std::uint32_t{texel[3]} << 24 | std::uint32_t{texel[0]} << 16 |
                      std::uint32_t{texel[1]} << 8 | texel[2];
  }
  return image;
}

// stb_image keeps nothing for a thread (and a page built without threads has only its own).
void D3DXEndDecodingThread() {}
