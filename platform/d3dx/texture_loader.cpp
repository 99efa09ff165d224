#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/d3dx8.h"
#include "platform/gl/device.h"

namespace {

UINT RoundUpToPowerOfTwo(UINT value) {
  UINT power = 1;
  while (power < value && power < 0x80000000u) power <<= 1;
  return power;
}

UINT ChainLength(UINT width, UINT height) {
  UINT levels = 1;
  while (width > 1 || height > 1) {
    width = std::max(1u, width / 2);
    height = std::max(1u, height / 2);
    ++levels;
  }
  return levels;
}

struct SurfaceDeleter {
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Decodes the file into 32-bit texels laid out as A8R8G8B8; TGA files carry no signature and are
// tried last.
SurfacePtr Decode(const void* data, UINT size) {
  SDL_Surface* decoded = IMG_Load_RW(SDL_RWFromConstMem(data, static_cast<int>(size)), 1);
  if (!decoded) {
    SDL_RWops* source = SDL_RWFromConstMem(data, static_cast<int>(size));
    decoded = IMG_LoadTGA_RW(source);
    SDL_RWclose(source);
  }
  if (!decoded) return nullptr;
  SurfacePtr owned(decoded);
  return SurfacePtr(SDL_ConvertSurfaceFormat(owned.get(), SDL_PIXELFORMAT_ARGB8888, 0));
}

// One level from the one above: each texel the mean of the 2 × 2 (or 2 × 1) texels it covers.
std::vector<std::uint32_t> BoxFilter(const std::vector<std::uint32_t>& source, UINT width,
                                     UINT height) {
  const UINT outWidth = std::max(1u, width / 2);
  const UINT outHeight = std::max(1u, height / 2);
  std::vector<std::uint32_t> out(static_cast<size_t>(outWidth) * outHeight);
  for (UINT y = 0; y < outHeight; ++y) {
    for (UINT x = 0; x < outWidth; ++x) {
      UINT sums[4] = {0, 0, 0, 0};
      UINT count = 0;
      for (UINT dy = 0; dy < (height > 1 ? 2u : 1u); ++dy) {
        for (UINT dx = 0; dx < (width > 1 ? 2u : 1u); ++dx) {
          const std::uint32_t texel = source[(y * 2 + dy) * width + x * 2 + dx];
          for (int channel = 0; channel < 4; ++channel)
            sums[channel] += (texel >> (channel * 8)) & 0xFF;
          ++count;
        }
      }
      std::uint32_t texel = 0;
      for (int channel = 0; channel < 4; ++channel) {
        texel |= ((sums[channel] + count / 2) / count) << (channel * 8);
      }
      out[y * outWidth + x] = texel;
    }
  }
  return out;
}

}  // namespace

HRESULT D3DXCheckTextureRequirements(IDirect3DDevice8* device, UINT* width, UINT* height,
                                     UINT* levels, DWORD usage, D3DFORMAT* format, D3DPOOL) {
  auto* gl = dynamic_cast<GlDevice*>(device);
  if (!gl) return D3DERR_INVALIDCALL;
  const auto limit = static_cast<UINT>(gl->context()->maxTextureSize());
  UINT w = width && *width != D3DX_DEFAULT && *width != 0 ? *width : 256;
  UINT h = height && *height != D3DX_DEFAULT && *height != 0 ? *height : 256;
  w = std::min(RoundUpToPowerOfTwo(w), limit);
  h = std::min(RoundUpToPowerOfTwo(h), limit);
  if (width) *width = w;
  if (height) *height = h;
  if (levels) {
    const UINT chain = ChainLength(w, h);
    if (usage & D3DUSAGE_RENDERTARGET) {
      *levels = 1;
    } else if (*levels == 0 || *levels == D3DX_DEFAULT) {
      *levels = chain;
    } else {
      *levels = std::min(*levels, chain);
    }
  }
  if (format) {
    // Formats with alpha become A8R8G8B8, the others X8R8G8B8.
    switch (*format) {
      case D3DFMT_X8R8G8B8:
      case D3DFMT_R8G8B8:
      case D3DFMT_R5G6B5:
      case D3DFMT_X1R5G5B5:
        *format = D3DFMT_X8R8G8B8;
        break;
      default:
        *format = D3DFMT_A8R8G8B8;
        break;
    }
  }
  return D3D_OK;
}

HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice8* device, const void* data, UINT size,
                                            UINT width, UINT height, UINT levels, DWORD usage,
                                            D3DFORMAT format, D3DPOOL pool, DWORD filter, DWORD,
                                            D3DCOLOR colorKey, void*, void*,
                                            IDirect3DTexture8** texture) {
  if (!device || !data || size == 0 || !texture) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  if (filter != D3DX_FILTER_NONE) return D3DERR_INVALIDCALL;
  SurfacePtr image = Decode(data, size);
  if (!image) return D3DERR_INVALIDCALL;
  const auto imageWidth = static_cast<UINT>(image->w);
  const auto imageHeight = static_cast<UINT>(image->h);
  if (width == D3DX_DEFAULT || width == 0) width = imageWidth;
  if (height == D3DX_DEFAULT || height == 0) height = imageHeight;
  HRESULT result =
      D3DXCheckTextureRequirements(device, &width, &height, &levels, usage, &format, pool);
  if (FAILED(result)) return result;

  // The image unscaled at the top left, the rest transparent black, the colour key cut out.
  std::vector<std::uint32_t> texels(static_cast<size_t>(width) * height, 0);
  SDL_LockSurface(image.get());
  for (UINT y = 0; y < std::min(height, imageHeight); ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(
        static_cast<const BYTE*>(image->pixels) + y * image->pitch);
    for (UINT x = 0; x < std::min(width, imageWidth); ++x) {
      texels[y * width + x] = colorKey != 0 && row[x] == colorKey ? 0 : row[x];
    }
  }
  SDL_UnlockSurface(image.get());

  Ref<IDirect3DTexture8> made;
  result = device->CreateTexture(width, height, levels, usage, format, pool, made.Receive());
  if (FAILED(result)) return result;
  for (UINT level = 0; level < made->GetLevelCount(); ++level) {
    if (level > 0) {
      texels = BoxFilter(texels, width, height);
      width = std::max(1u, width / 2);
      height = std::max(1u, height / 2);
    }
    D3DLOCKED_RECT locked;
    if (FAILED(made->LockRect(level, &locked, nullptr, 0))) return D3DERR_INVALIDCALL;
    for (UINT y = 0; y < height; ++y) {
      std::memcpy(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch, texels.data() + y * width,
                  width * 4);
    }
    made->UnlockRect(level);
  }
  *texture = made.get();
  made->AddRef();
  return D3D_OK;
}
