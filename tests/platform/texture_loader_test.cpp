#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "archive/crc32.h"
#include "device_fixture.h"
#include "platform/d3dx8.h"
#include "platform/picture_file.h"
#include "platform/testing.h"

namespace {

constexpr std::uint32_t kRed = 0xFFFF0000;
constexpr std::uint32_t kBlue = 0xFF0000FF;

// A 3 × 5 picture, red with one blue texel at the top left: not a power of two either way.
std::vector<std::uint32_t> Picture() {
  std::vector<std::uint32_t> texels(3 * 5, kRed);
  texels[0] = kBlue;
  return texels;
}

std::vector<BYTE> Encode(PictureFormat format) {
  const std::vector<std::uint32_t> picture = Picture();
  return EncodePicture({picture.data(), 3, 5, 3 * 4, true}, format, 100);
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
      {"BMP", [] { return Encode(PictureFormat::Bmp); }, true},
      {"PNG", [] { return Encode(PictureFormat::Png); }, true},
      {"JPEG", [] { return Encode(PictureFormat::Jpeg); }, false},
      {"TGA", EncodeTga, true},
  };
}

class TextureLoaderTest : public DeviceTest {
 protected:
  HRESULT Create(const std::vector<BYTE>& file, Ref<IDirect3DTexture8>& texture,
                 D3DCOLOR colorKey = 0) const {
    return D3DXCreateTextureFromFileInMemoryEx(
        device_.get(), file.data(), static_cast<UINT>(file.size()), D3DX_DEFAULT, D3DX_DEFAULT,
        D3DX_DEFAULT, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, D3DX_FILTER_NONE, D3DX_FILTER_NONE,
        colorKey, nullptr, nullptr, texture.Receive());
  }

  Ref<IDirect3DTexture8> Load(const std::vector<BYTE>& file, D3DCOLOR colorKey = 0) const {
    Ref<IDirect3DTexture8> texture;
    EXPECT_EQ(D3D_OK, Create(file, texture, colorKey));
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

// The loader in two halves (decoded on any thread, then made on the device's) gives the texture
// of the one call, every level, texel for texel, colour key included; and refuses what it
// refuses.
TEST_F(TextureLoaderTest, DecodedPictureGivesTheTextureOfTheOneCall) {
  const UINT maxSize = D3DXMaxTextureSize(device_.get());
  ASSERT_GE(maxSize, 4096u);
  for (const Format& format : Formats()) {
    for (const D3DCOLOR colorKey : {D3DCOLOR{0}, D3DCOLOR{kRed}}) {
      SCOPED_TRACE(format.name + " key " + std::to_string(colorKey));
      const std::vector<BYTE> file = format.encode();
      auto expected = Load(file, colorKey);
      D3DXTexturePicture picture;
      ASSERT_TRUE(D3DXDecodeTexturePicture(file.data(), static_cast<UINT>(file.size()), maxSize,
                                           D3DFMT_A8R8G8B8, colorKey, &picture));
      Ref<IDirect3DTexture8> made;
      ASSERT_EQ(D3D_OK, D3DXCreateTextureFromPicture(device_.get(), picture, 0, D3DPOOL_MANAGED,
                                                     made.Receive()));
      ASSERT_EQ(made->GetLevelCount(), expected->GetLevelCount());
      for (UINT level = 0; level < made->GetLevelCount(); ++level) {
        D3DSURFACE_DESC want, got;
        expected->GetLevelDesc(level, &want);
        made->GetLevelDesc(level, &got);
        ASSERT_EQ(got.Width, want.Width);
        ASSERT_EQ(got.Height, want.Height);
        EXPECT_EQ(got.Format, want.Format);
        for (UINT y = 0; y < want.Height; ++y) {
          for (UINT x = 0; x < want.Width; ++x) {
            ASSERT_EQ(Texel(made.get(), level, static_cast<int>(x), static_cast<int>(y)),
                      Texel(expected.get(), level, static_cast<int>(x), static_cast<int>(y)))
                << level << " " << x << " " << y;
          }
        }
      }
    }
  }
  const std::vector<BYTE> text = {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'};
  D3DXTexturePicture picture;
  EXPECT_FALSE(D3DXDecodeTexturePicture(text.data(), static_cast<UINT>(text.size()), maxSize,
                                        D3DFMT_A8R8G8B8, 0, &picture));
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

// A run-length TGA of width × height true-colour texels, all red: a small file for a large image.
std::vector<BYTE> RunLengthTga(std::uint16_t width, std::uint16_t height) {
  std::vector<BYTE> bytes = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  for (const std::uint16_t size : {width, height}) {
    bytes.push_back(size & 0xFF);
    bytes.push_back(size >> 8);
  }
  bytes.insert(bytes.end(), {32, 8});
  for (std::uint64_t left = std::uint64_t{width} * height; left > 0;) {
    const auto run = static_cast<BYTE>(std::min<std::uint64_t>(left, 128));
    bytes.insert(bytes.end(), {static_cast<BYTE>(0x80 | (run - 1)), 0x00, 0x00, 0xFF, 0xFF});
    left -= run;
  }
  return bytes;
}

// A real JPEG whose frame header is made to claim width × height texels and whose data ends
// after its scan header: the JPEG library would fill the missing data with grey and decode it all.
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
      {"run-length TGA of 4097 × 4096", RunLengthTga(4097, 4096)},
      {"GIF", Gif()},
  };
  for (const auto& [name, file] : files) {
    SCOPED_TRACE(name);
    Ref<IDirect3DTexture8> texture;
    EXPECT_NE(D3D_OK, Create(file, texture));
    EXPECT_FALSE(texture);
  }
  const std::vector<BYTE> gif = Gif();
  EXPECT_TRUE(platform_testing::ImageLibraryReads(gif.data(), static_cast<UINT>(gif.size())))
      << "the GIF is a real one";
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
  auto texture = Load(RunLengthTga(4096, 4096));
  ASSERT_TRUE(texture);
  D3DSURFACE_DESC desc;
  ASSERT_EQ(D3D_OK, texture->GetLevelDesc(0, &desc));
  EXPECT_EQ(std::min<UINT>(4096, caps.MaxTextureWidth), desc.Width);
  EXPECT_EQ(std::min<UINT>(4096, caps.MaxTextureHeight), desc.Height);
}

// Where a chunk of a PNG begins (its length field), or the end.
std::size_t PngChunk(const std::vector<BYTE>& png, const char* type) {
  for (std::size_t at = 8; at + 8 <= png.size();) {
    if (std::equal(type, type + 4, png.begin() + static_cast<std::ptrdiff_t>(at) + 4)) return at;
    at += 12 + (std::size_t{png[at]} << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3]);
  }
  return png.size();
}

// A progressive JPEG of width × height grey texels, in the JPEG library's own 10 scans.
std::vector<BYTE> ProgressiveJpeg(UINT width, UINT height) {
  const std::vector<std::uint32_t> grey(std::size_t{width} * height, 0xFF808080);
  return EncodePicture({grey.data(), width, height, width * 4, false},
                       PictureFormat::ProgressiveJpeg, 75);
}

// The JPEG with its last scan (its SOS segment and data) repeated up to count scans in all: the
// JPEG library decodes each again over the whole image.
std::vector<BYTE> WithScans(std::vector<BYTE> jpeg, std::size_t count) {
  std::size_t scans = 0, last = 0;
  for (std::size_t i = 2; i + 1 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) {
      ++scans;
      last = i;
    }
  }
  const std::vector<BYTE> repeated(jpeg.begin() + static_cast<std::ptrdiff_t>(last),
                                   jpeg.end() - 2);
  for (; scans < count; ++scans) jpeg.insert(jpeg.end() - 2, repeated.begin(), repeated.end());
  return jpeg;
}

std::vector<BYTE> Cut(std::vector<BYTE> bytes, std::size_t size) {
  bytes.resize(size);
  return bytes;
}

std::vector<BYTE> Changed(std::vector<BYTE> bytes, std::size_t at, BYTE value) {
  bytes.at(at) = value;
  return bytes;
}

// The PNG with the height in its header changed, and the header's CRC made to match.
std::vector<BYTE> WithHeight(std::vector<BYTE> png, BYTE height) {
  png.at(23) = height;
  const std::uint32_t crc = Crc32(png.data() + 12, 17);
  for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<BYTE>(crc >> (24 - 8 * i));
  return png;
}

// Files that end before their image does, or whose parts disagree: each is refused at once and
// quietly. The first PNG made SDL_image's reader loop for ever on libpng's "gAMA: CRC error".
TEST_F(TextureLoaderTest, RefusesCutAndInconsistentFilesAtOnceAndQuietly) {
  const std::vector<BYTE> png = Formats()[1].encode();
  const std::size_t idat = PngChunk(png, "IDAT"), iend = PngChunk(png, "IEND");
  std::vector<BYTE> gamma = Cut(png, 33);  // the signature and IHDR
  gamma.insert(gamma.end(), {0, 0, 0, 100, 'g', 'A', 'M', 'A', 0, 0, 0xB1, 0x8F, 0, 0, 0, 0});
  const std::vector<BYTE> jpeg = Formats()[2].encode();
  const std::vector<BYTE> bmp = Formats()[0].encode();
  const std::vector<BYTE> tga = EncodeTga();
  const std::vector<BYTE> runLengthTga = RunLengthTga(300, 2);
  const std::pair<std::string, std::vector<BYTE>> files[] = {
      {"PNG: a gAMA chunk of 100 bytes in a file of 49", gamma},
      {"PNG cut inside IHDR", Cut(png, 20)},
      {"PNG cut inside IDAT", Cut(png, idat + 10)},
      {"PNG cut before IEND", Cut(png, iend)},
      {"PNG whose IDAT claims 2 GiB", Changed(png, idat, 0x7F)},
      {"PNG with a CRC error in IHDR", Changed(png, 29, png[29] ^ 1)},
      {"PNG whose IHDR claims one row more than IDAT holds", WithHeight(png, 6)},
      {"JPEG cut inside its scan", Cut(jpeg, jpeg.size() - 10)},
      {"JPEG without its end marker", Cut(jpeg, jpeg.size() - 2)},
      {"JPEG claiming 8200 × 8200 texels, cut after its scan header", TruncatedJpeg(8200, 8200)},
      {"JPEG of 257 scans", WithScans(ProgressiveJpeg(64, 64), 257)},
      {"BMP cut inside its pixels", Cut(bmp, bmp.size() - 3)},
      {"TGA cut inside its pixels", Cut(tga, tga.size() - 1)},
      {"run-length TGA cut inside its packets", Cut(runLengthTga, runLengthTga.size() - 3)},
  };
  for (const auto& [name, file] : files) {
    SCOPED_TRACE(name);
    testing::internal::CaptureStderr();
    Ref<IDirect3DTexture8> texture;
    EXPECT_NE(D3D_OK, Create(file, texture));
    EXPECT_FALSE(texture);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  }
}

TEST_F(TextureLoaderTest, ReadsJpegsOfUpTo256Scans) {
  EXPECT_TRUE(Load(ProgressiveJpeg(64, 64)));
  EXPECT_TRUE(Load(WithScans(ProgressiveJpeg(64, 64), 256)));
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
