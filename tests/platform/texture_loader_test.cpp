#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "device_fixture.h"
#include "platform/d3dx8.h"

namespace {

constexpr std::uint32_t kRed = 0xFFFF0000;
constexpr std::uint32_t kBlue = 0xFF0000FF;

// A 3 × 5 picture, red with one blue texel at the top left: not a power of two either way.
SDL_Surface* Picture() {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 3, 5, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_FillRect(surface, nullptr, kRed);
  const SDL_Rect corner{0, 0, 1, 1};
  SDL_FillRect(surface, &corner, kBlue);
  return surface;
}

std::vector<BYTE> Encode(const std::function<int(SDL_Surface*, SDL_RWops*)>& save) {
  SDL_Surface* picture = Picture();
  std::vector<BYTE> bytes(4096);
  SDL_RWops* out = SDL_RWFromMem(bytes.data(), static_cast<int>(bytes.size()));
  EXPECT_EQ(0, save(picture, out));
  bytes.resize(static_cast<size_t>(SDL_RWtell(out)));
  SDL_RWclose(out);
  SDL_FreeSurface(picture);
  return bytes;
}

// An uncompressed true-colour TGA, bottom row first as the format's default has it.
std::vector<BYTE> EncodeTga() {
  std::vector<BYTE> bytes = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 5, 0, 32, 8};
  for (int y = 4; y >= 0; --y) {
    for (int x = 0; x < 3; ++x) {
      const std::uint32_t texel = x == 0 && y == 0 ? kBlue : kRed;
      for (int shift = 0; shift < 32; shift += 8) bytes.push_back((texel >> shift) & 0xFF);
    }
  }
  return bytes;
}

struct Format {
  std::string name;
  std::function<std::vector<BYTE>()> encode;
  bool lossless;
};

std::vector<Format> Formats() {
  return {
      {"BMP",
       [] { return Encode([](SDL_Surface* s, SDL_RWops* o) { return SDL_SaveBMP_RW(s, o, 0); }); },
       true},
      {"PNG",
       [] { return Encode([](SDL_Surface* s, SDL_RWops* o) { return IMG_SavePNG_RW(s, o, 0); }); },
       true},
      {"JPEG",
       [] {
         return Encode([](SDL_Surface* s, SDL_RWops* o) { return IMG_SaveJPG_RW(s, o, 0, 100); });
       },
       false},
      {"TGA", EncodeTga, true},
  };
}

class TextureLoaderTest : public DeviceTest {
 protected:
  Ref<IDirect3DTexture8> Load(const std::vector<BYTE>& file, D3DCOLOR colorKey = 0) const {
    Ref<IDirect3DTexture8> texture;
    EXPECT_EQ(D3D_OK,
              D3DXCreateTextureFromFileInMemoryEx(
                  device_.get(), file.data(), static_cast<UINT>(file.size()), D3DX_DEFAULT,
                  D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_FILTER_NONE,
                  D3DX_FILTER_NONE, colorKey, nullptr, nullptr, texture.Receive()));
    return texture;
  }

  static std::uint32_t Texel(IDirect3DTexture8* texture, UINT level, int x, int y) {
    D3DLOCKED_RECT locked;
    if (texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY) != D3D_OK) return 0xDEAD;
    const std::uint32_t texel = *reinterpret_cast<const std::uint32_t*>(
        static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch + x * 4);
    texture->UnlockRect(level);
    return texel;
  }
};

bool Close(std::uint32_t a, std::uint32_t b) {
  for (int shift = 0; shift < 32; shift += 8) {
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) >
        12) {
      return false;
    }
  }
  return true;
}

TEST_F(TextureLoaderTest, EachFormatSitsTopLeftInAPowerOfTwoTexture) {
  for (const Format& format : Formats()) {
    SCOPED_TRACE(format.name);
    auto texture = Load(format.encode());
    ASSERT_TRUE(texture);
    D3DSURFACE_DESC desc;
    ASSERT_EQ(D3D_OK, texture->GetLevelDesc(0, &desc));
    EXPECT_EQ(4u, desc.Width);
    EXPECT_EQ(8u, desc.Height);
    EXPECT_EQ(D3DFMT_A8R8G8B8, desc.Format);
    EXPECT_EQ(4u, texture->GetLevelCount()) << "4 × 8, 2 × 4, 1 × 2, 1 × 1";
    EXPECT_TRUE(Close(kRed, Texel(texture.get(), 0, 2, 4)));
    if (format.lossless) {
      EXPECT_EQ(kBlue, Texel(texture.get(), 0, 0, 0));
    }
    EXPECT_EQ(0u, Texel(texture.get(), 0, 3, 0)) << "right of the image: transparent black";
    EXPECT_EQ(0u, Texel(texture.get(), 0, 0, 5)) << "below the image: transparent black";
  }
}

TEST_F(TextureLoaderTest, ColorKeyBecomesTransparentBlack) {
  auto texture = Load(Formats()[0].encode(), kRed);
  EXPECT_EQ(0u, Texel(texture.get(), 0, 1, 1));
  EXPECT_EQ(kBlue, Texel(texture.get(), 0, 0, 0));
}

TEST_F(TextureLoaderTest, LowerLevelsAreBoxFiltered) {
  auto texture = Load(Formats()[1].encode());
  // One blue and three red texels: red 765 / 4, blue 255 / 4, rounded.
  EXPECT_EQ(0xFFBF0040u, Texel(texture.get(), 1, 0, 0));
  // Two red texels and two of the transparent margin.
  EXPECT_EQ(0x80800000u, Texel(texture.get(), 1, 1, 0));
}

// A BMP header as the fuzzer found it: 8388728 × 119 texels of 24 bits, and no pixel data.
std::vector<BYTE> GiantBmpHeader() {
  std::vector<BYTE> bytes = {'B', 'M', 0x36, 0xC0, 0, 0,    0, 0,    0, 0, 0x36, 0, 0, 0,    0x28,
                             0,   0,   0,    0x78, 0, 0x80, 0, 0x77, 0, 0, 0,    1, 0, 0x18, 0};
  bytes.resize(0x36 + 64, 0);
  return bytes;
}

// A TGA header of 65535 × 65535 true-colour texels, and no pixel data.
std::vector<BYTE> GiantTgaHeader() {
  return {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 32, 8};
}

// A real JPEG whose frame header is made to claim width × height texels and whose data ends
// after its scan header: the JPEG library fills the missing data with grey and decodes it all.
std::vector<BYTE> TruncatedJpeg(std::uint16_t width, std::uint16_t height) {
  std::vector<BYTE> bytes = Formats()[2].encode();
  for (std::size_t i = 2; i + 9 < bytes.size(); ++i) {
    if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0) {
      bytes[i + 5] = height >> 8;
      bytes[i + 6] = height & 0xFF;
      bytes[i + 7] = width >> 8;
      bytes[i + 8] = width & 0xFF;
    }
    if (bytes[i] == 0xFF && bytes[i + 1] == 0xDA) {
      bytes.resize(i + 2 + (bytes[i + 2] << 8 | bytes[i + 3]));
      break;
    }
  }
  return bytes;
}

// A 1 × 1 GIF: SDL_image reads it, the loader does not.
std::vector<BYTE> Gif() {
  return {'G',  'I', 'F', '8', '9', 'a',  1, 0, 1, 0,   0x80, 0, 0,   0xFF, 0xFF,
          0xFF, 0,   0,   0,   '!', 0xF9, 4, 1, 0, 0,   0,    0, ',', 0,    0,
          0,    0,   1,   0,   1,   0,    0, 2, 2, 'D', 1,    0, ';'};
}

TEST_F(TextureLoaderTest, RefusesWhatIsNoImageOrTooLargeOrAnotherFormat) {
  const std::pair<const char*, std::vector<BYTE>> files[] = {
      {"garbage", std::vector<BYTE>(64, 0x5A)},
      {"giant BMP header", GiantBmpHeader()},
      {"giant TGA header", GiantTgaHeader()},
      {"truncated JPEG of 8200 × 8200", TruncatedJpeg(8200, 8200)},
      {"truncated JPEG of 7423 × 3605, as the fuzzer found it", TruncatedJpeg(7423, 3605)},
      {"truncated JPEG of 4097 × 4096", TruncatedJpeg(4097, 4096)},
      {"GIF", Gif()},
  };
  for (const auto& [name, file] : files) {
    SCOPED_TRACE(name);
    Ref<IDirect3DTexture8> texture;
    EXPECT_NE(D3D_OK,
              D3DXCreateTextureFromFileInMemoryEx(
                  device_.get(), file.data(), static_cast<UINT>(file.size()), D3DX_DEFAULT,
                  D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_FILTER_NONE,
                  D3DX_FILTER_NONE, 0, nullptr, nullptr, texture.Receive()));
    EXPECT_FALSE(texture);
  }
  const std::vector<BYTE> gifFile = Gif();
  SDL_Surface* gif =
      IMG_Load_RW(SDL_RWFromConstMem(gifFile.data(), static_cast<int>(gifFile.size())), 1);
  EXPECT_TRUE(gif) << "the GIF is a real one";
  SDL_FreeSurface(gif);
}

// A TGA that declares no columns: a texture of the default width, all transparent black (the
// fuzzer found the copy of its missing rows).
TEST_F(TextureLoaderTest, ImageWithoutColumnsGivesATransparentTexture) {
  auto texture = Load({0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0, 32, 8});
  ASSERT_TRUE(texture);
  D3DSURFACE_DESC desc;
  ASSERT_EQ(D3D_OK, texture->GetLevelDesc(0, &desc));
  EXPECT_EQ(256u, desc.Width);
  EXPECT_EQ(8u, desc.Height);
  EXPECT_EQ(0u, Texel(texture.get(), 0, 0, 0));
}

TEST_F(TextureLoaderTest, ReadsImagesUpTo4096By4096Texels) {
  D3DCAPS8 caps;
  direct3d_->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps);
  auto texture = Load(TruncatedJpeg(4096, 4096));
  ASSERT_TRUE(texture);
  D3DSURFACE_DESC desc;
  ASSERT_EQ(D3D_OK, texture->GetLevelDesc(0, &desc));
  EXPECT_EQ(std::min<UINT>(4096, caps.MaxTextureWidth), desc.Width);
  EXPECT_EQ(std::min<UINT>(4096, caps.MaxTextureHeight), desc.Height);
}

struct Requirement {
  UINT width, height, levels;
  DWORD usage;
  D3DFORMAT format;
  UINT wantWidth, wantHeight, wantLevels;
  D3DFORMAT wantFormat;
};

TEST_F(TextureLoaderTest, CheckTextureRequirements) {
  D3DCAPS8 caps;
  direct3d_->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps);
  const UINT most = caps.MaxTextureWidth;
  const Requirement cases[] = {
      {1, 1, 1, 0, D3DFMT_A8R8G8B8, 1, 1, 1, D3DFMT_A8R8G8B8},
      {640, 480, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, 1024, 512, 1, D3DFMT_X8R8G8B8},
      {512, 512, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A4R4G4B4, 512, 512, 1, D3DFMT_A8R8G8B8},
      {D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0, D3DFMT_R5G6B5, 256, 256, 9, D3DFMT_X8R8G8B8},
      {most * 2, 3, 0, 0, D3DFMT_A8R8G8B8, most, 4, 0, D3DFMT_A8R8G8B8},
  };
  for (const Requirement& c : cases) {
    UINT width = c.width, height = c.height, levels = c.levels;
    D3DFORMAT format = c.format;
    ASSERT_EQ(D3D_OK, D3DXCheckTextureRequirements(device_.get(), &width, &height, &levels, c.usage,
                                                   &format, D3DPOOL_DEFAULT));
    EXPECT_EQ(c.wantWidth, width);
    EXPECT_EQ(c.wantHeight, height);
    if (c.wantLevels) {
      EXPECT_EQ(c.wantLevels, levels);
    }
    EXPECT_EQ(c.wantFormat, format);
  }
}

}  // namespace
