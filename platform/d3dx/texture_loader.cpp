/*
 * Turns image files held in memory into mipmapped Direct3D textures, either in one call or in two
 * halves that meet in a D3DXTexturePicture. Both routes decode the file, settle sizes, level count
 * and format in MeetRequirements, place the image on the first level and halve it for each level
 * below. The one-call route uploads a level as soon as it is made, while the split route stores
 * the levels and uploads them later. The split route needs the side limit beforehand, which
 * D3DXMaxTextureSize reads from the device.
 */
#include <algorithm>
#include <cstring>

#include "platform/d3dx/texture_image.h"
#include "platform/d3dx8.h"
#include "platform/gl/device.h"

namespace {

// 300 gives 512, 256 stays 256, and 0 gives 1. The bound at 0x80000000 ends the loop for larger
// values, where one more shift would make power 0 and the loop endless.
UINT RoundUpToPowerOfTwo(UINT value) {
  UINT power = 1;
  while (power < value && power < 0x80000000u) power <<= 1;
  return power;
}

// Counts levels down to 1 × 1, a side that has reached 1 staying there: 8 × 2, 4 × 1, 2 × 1, 1 × 1
// makes 4.
UINT ChainLength(UINT width, UINT height) {
  UINT levels = 1;
  while (width > 1 || height > 1) {
    width = std::max(1u, width / 2);
    height = std::max(1u, height / 2);
    ++levels;
  }
  return levels;
}

}  // namespace

namespace {

// D3DXCheckTextureRequirements on the device's largest texture side.
void MeetRequirements(UINT limit, UINT* width, UINT* height, UINT* levels, DWORD usage,
                      D3DFORMAT* format) {
  // A null pointer counts as 256 too, so that the chain length can be worked out when only one
  // side, or none, is given.
  UINT w = width && *width != D3DX_DEFAULT && *width != 0 ? *width : 256;
  UINT h = height && *height != D3DX_DEFAULT && *height != 0 ? *height : 256;
  // Rounded first, then capped: with a limit of 2048, 600 becomes 1024 and 3000 becomes 2048. The
  // result is a power of two as long as the limit is one.
  w = std::min(RoundUpToPowerOfTwo(w), limit);
  h = std::min(RoundUpToPowerOfTwo(h), limit);
  if (width) *width = w;
  if (height) *height = h;
  if (levels) {
    // Taken from the adjusted sides, so a request for more levels than they allow is cut to the
    // full chain.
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
}

// Expects width × height texels without gaps between rows, in the size of that level.
bool FillLevel(IDirect3DTexture8* texture, UINT level, const std::uint32_t* texels, UINT width,
               UINT height) {
  D3DLOCKED_RECT locked;
  if (FAILED(texture->LockRect(level, &locked, nullptr, 0))) return false;
  // Copied row by row because the locked level's pitch may be larger than width × 4 bytes.
  for (UINT y = 0; y < height; ++y) {
    std::memcpy(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch,
                texels + std::size_t{y} * width, width * 4);
  }
  texture->UnlockRect(level);
  return true;
}

}  // namespace

// 0 means that the device is null or not a GlDevice; D3DXCheckTextureRequirements answers that
// with D3DERR_INVALIDCALL.
UINT D3DXMaxTextureSize(IDirect3DDevice8* device) {
  auto* gl = dynamic_cast<GlDevice*>(device);
  return gl ? static_cast<UINT>(gl->context()->maxTextureSize()) : 0;
}

HRESULT D3DXCheckTextureRequirements(IDirect3DDevice8* device, UINT* width, UINT* height,
                                     UINT* levels, DWORD usage, D3DFORMAT* format, D3DPOOL) {
  const UINT limit = D3DXMaxTextureSize(device);
  if (limit == 0) return D3DERR_INVALIDCALL;
  MeetRequirements(limit, width, height, levels, usage, format);
  return D3D_OK;
}

HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice8* device, const void* data, UINT size,
                                            UINT width, UINT height, UINT levels, DWORD usage,
                                            D3DFORMAT format, D3DPOOL pool, DWORD filter, DWORD,
                                            D3DCOLOR colorKey, void*, void*,
                                            IDirect3DTexture8** texture) {
  if (!device || !data || size == 0 || !texture) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  // The caller's pointer is already null here and is set again only at the end, so a failure from
  // here on leaves it null.
  if (filter != D3DX_FILTER_NONE) return D3DERR_INVALIDCALL;
  const std::optional<TexelImage> image = DecodeImageFile(data, size);
  if (!image) return D3DERR_INVALIDCALL;
  // Must come before the requirements check, which would turn a default size into 256 instead of
  // the image's own.
  if (width == D3DX_DEFAULT || width == 0) width = image->width;
  if (height == D3DX_DEFAULT || height == 0) height = image->height;
  HRESULT result =
      D3DXCheckTextureRequirements(device, &width, &height, &levels, usage, &format, pool);
  if (FAILED(result)) return result;
  TexelImage texels = PlaceImage(*image, width, height, colorKey);

  Ref<IDirect3DTexture8> made;
  result = device->CreateTexture(width, height, levels, usage, format, pool, made.Receive());
  if (FAILED(result)) return result;
  // Each level is halved from the one before it, so the order from largest to smallest matters.
  for (UINT level = 0; level < made->GetLevelCount(); ++level) {
    if (level > 0) texels = HalveImage(texels);
    if (!FillLevel(made.get(), level, texels.texels.data(), texels.width, texels.height)) {
      return D3DERR_INVALIDCALL;
    }
  }
  *texture = made.get();
  // This reference is the caller's, separate from the one that made holds.
  made->AddRef();
  return D3D_OK;
}

bool D3DXDecodeTexturePicture(const void* data, UINT size, UINT maxSize, D3DFORMAT format,
                              D3DCOLOR colorKey, D3DXTexturePicture* picture) {
  if (!data || size == 0 || !picture || maxSize == 0) return false;
  const std::optional<TexelImage> image = DecodeImageFile(data, size);
  if (!image) return false;
  UINT width = image->width;
  UINT height = image->height;
  // With usage 0 this asks for the whole chain: a 300 × 200 image under a limit of 2048 becomes
  // 512 × 256 with 10 levels.
  UINT levels = D3DX_DEFAULT;
  MeetRequirements(maxSize, &width, &height, &levels, 0, &format);
  picture->width = width;
  picture->height = height;
  picture->format = format;
  // Levels left from an earlier use of the same picture are dropped; a file that fails to decode
  // returns before the picture is touched.
  picture->levels.clear();
  TexelImage texels = PlaceImage(*image, width, height, colorKey);
  for (UINT level = 0; level < levels; ++level) {
    if (level > 0) texels = HalveImage(texels);
    picture->levels.push_back(texels.texels);
  }
  return true;
}

HRESULT D3DXCreateTextureFromPicture(IDirect3DDevice8* device, const D3DXTexturePicture& picture,
                                     DWORD usage, D3DPOOL pool, IDirect3DTexture8** texture) {
  if (!device || !texture || picture.levels.empty()) return D3DERR_INVALIDCALL;
  *texture = nullptr;
  Ref<IDirect3DTexture8> made;
  const HRESULT result =
      device->CreateTexture(picture.width, picture.height, static_cast<UINT>(picture.levels.size()),
                            usage, picture.format, pool, made.Receive());
  if (FAILED(result)) return result;
  // The picture records only the first level's size, so the loop halves the sides itself, in step
  // with the chain that ChainLength counted.
  UINT width = picture.width;
  UINT height = picture.height;
  for (UINT level = 0; level < made->GetLevelCount(); ++level) {
    if (!FillLevel(made.get(), level, picture.levels[level].data(), width, height)) {
      return D3DERR_INVALIDCALL;
    }
    width = std::max(1u, width / 2);
    height = std::max(1u, height / 2);
  }
  *texture = made.get();
  made->AddRef();
  return D3D_OK;
}
