// demo-icons ICON.bmp OUTDIR NAME SIZE...: the program's icon as OUTDIR/SIZExSIZE/apps/NAME.png
// for each SIZE, the layout of the hicolor icon theme. Each pixel of a picture averages the
// source pixels it covers, weighted by the area covered, so that whole multiples keep the
// icon's pixels sharp and other sizes blend them evenly. The same icon gives the same files.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "platform/d3dx/texture_image.h"
#include "platform/picture_file.h"
#include "tools/common/file_io.h"

namespace {

// The icon's texels, A8R8G8B8; channel 0 to 3 of one is its red, green, blue and alpha.
struct Source {
  const TexelImage& image;

  std::uint8_t Channel(int x, int y, int c) const {
    return static_cast<std::uint8_t>(image.texels[static_cast<std::size_t>(y) * image.width + x] >>
                                     kShifts[c]);
  }
  static constexpr int kShifts[4] = {16, 8, 0, 24};
};

// How much of source cell [cell, cell + 1) lies in [from, to).
double Overlap(double from, double to, int cell) {
  return std::max(0.0, std::min(to, cell + 1.0) - std::max(from, static_cast<double>(cell)));
}

TexelImage Resample(const Source& source, int size) {
  TexelImage out{static_cast<UINT>(size), static_cast<UINT>(size),
                 std::vector<std::uint32_t>(static_cast<std::size_t>(size) * size)};
  const double scaleX = static_cast<double>(source.image.width) / size;
  const double scaleY = static_cast<double>(source.image.height) / size;
  for (int y = 0; y < size; ++y) {
    const double top = y * scaleY, bottom = (y + 1) * scaleY;
    for (int x = 0; x < size; ++x) {
      const double left = x * scaleX, right = (x + 1) * scaleX;
      double sum[4] = {0, 0, 0, 0};
      for (int sy = static_cast<int>(top); sy < std::ceil(bottom); ++sy) {
        const double rowWeight = Overlap(top, bottom, sy);
        for (int sx = static_cast<int>(left); sx < std::ceil(right); ++sx) {
          const double weight = rowWeight * Overlap(left, right, sx);
          for (int c = 0; c < 4; ++c) sum[c] += weight * source.Channel(sx, sy, c);
        }
      }
      std::uint32_t& target = out.texels[static_cast<std::size_t>(y) * size + x];
      const double area = scaleX * scaleY;
      for (int c = 0; c < 4; ++c) {
        target |= static_cast<std::uint32_t>(std::lround(std::clamp(sum[c] / area, 0.0, 255.0)))
                  << Source::kShifts[c];
      }
    }
  }
  return out;
}

int Fail(const std::string& what) {
  std::fprintf(stderr, "demo-icons: %s\n", what.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) return Fail("usage: demo-icons ICON.bmp OUTDIR NAME SIZE...");
  std::optional<TexelImage> icon;
  try {
    const std::vector<std::uint8_t> file = ReadWholeFile(argv[1]);
    icon = DecodeImageFile(file.data(), static_cast<UINT>(file.size()));
  } catch (const std::exception& error) {
    return Fail(error.what());
  }
  if (!icon) return Fail(std::string(argv[1]) + ": not a picture");
  const Source source{*icon};
  for (int i = 4; i < argc; ++i) {
    const int size = std::atoi(argv[i]);
    if (size <= 0 || size > 1024) return Fail(std::string("bad size ") + argv[i]);
    const std::string sizeName = std::to_string(size) + "x" + std::to_string(size);
    const std::filesystem::path folder = std::filesystem::path(argv[2]) / sizeName / "apps";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return Fail(folder.string() + ": " + error.message());
    const std::string file = (folder / (std::string(argv[3]) + ".png")).string();
    const TexelImage picture = Resample(source, size);
    try {
      WriteFileAtomically(file, EncodePicture({picture.texels.data(), picture.width, picture.height,
                                               picture.width * 4, true},
                                              PictureFormat::Png));
    } catch (const std::exception& error) {
      return Fail(file + ": " + error.what());
    }
  }
  return 0;
}
