// Draws the show's pictures into OUTDIR: a glow for the scenes' flares ("flare.bmp"), a
// colour-keyed emblem whose magenta background becomes transparent, and two pictures for the
// Image effect, one PNG and one JPEG. Every pixel is a function of its position alone, so the
// same build writes the same files.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/picture_file.h"
#include "tools/common/file_io.h"

namespace {

struct Color {
  double r, g, b;  // 0 to 1
};

using Painter = std::function<Color(double x, double y)>;  // x and y from 0 to 1

std::uint8_t Channel(double value) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0, 1.0) * 255.0));
}

// The picture's texels, X8R8G8B8, rows top to bottom.
struct Painting {
  UINT width, height;
  std::vector<std::uint32_t> texels;
};

Painting Paint(UINT width, UINT height, const Painter& painter) {
  Painting painting{width, height, std::vector<std::uint32_t>(std::size_t{width} * height)};
  for (UINT y = 0; y < height; ++y) {
    for (UINT x = 0; x < width; ++x) {
      const Color color = painter((x + 0.5) / width, (y + 0.5) / height);
      painting.texels[std::size_t{y} * width + x] = std::uint32_t{Channel(color.r)} << 16 |
                                                    std::uint32_t{Channel(color.g)} << 8 |
                                                    Channel(color.b);
    }
  }
  return painting;
}

// A white-hot centre fading to orange and black.
Color Flare(double x, double y) {
  const double distance = std::hypot(x - 0.5, y - 0.5) * 2.0;
  const double glow = std::pow(std::max(0.0, 1.0 - distance), 2.2);
  const double rays = std::pow(std::abs(std::cos(std::atan2(y - 0.5, x - 0.5) * 4.0)), 30.0) *
                      std::max(0.0, 1.0 - distance) * 0.5;
  const double light = glow + rays;
  return {light * 1.2, light * 0.9, light * 0.6};
}

// A ring with four spokes on magenta, the colour key that makes the rest transparent.
Color Emblem(double x, double y) {
  const double dx = (x - 0.5) * 4.0 / 3.0, dy = y - 0.5;  // the picture is 4:3
  const double radius = std::hypot(dx, dy);
  const bool ring = radius > 0.3 && radius < 0.42;
  const bool spoke = radius < 0.3 && (std::abs(dx) < 0.04 || std::abs(dy) < 0.04);
  if (!ring && !spoke) return {1.0, 0.0, 1.0};
  return {0.2 + radius, 0.8 - radius, 1.0};
}

// Interfering waves in blue and violet: the opening picture.
Color Plasma(double x, double y) {
  const double pi = std::numbers::pi;
  const double value = std::sin(x * 10.0 * pi) + std::sin(y * 7.0 * pi + x * 3.0) +
                       std::sin(std::hypot(x - 0.3, y - 0.6) * 18.0 * pi);
  const double v = (value + 3.0) / 6.0;
  return {0.5 + 0.5 * std::sin(v * 2.0 * pi), 0.2 * v, 0.6 + 0.4 * std::cos(v * 3.0 * pi)};
}

// A sunset over a checkered floor that runs to the horizon.
Color Horizon(double x, double y) {
  if (y < 0.55) {
    const double sun = std::hypot((x - 0.5) * 1.4, y - 0.45) < 0.18 ? 1.0 : 0.0;
    return {0.9 - y * 0.6 + sun * 0.3, 0.3 + y * 0.4 * (1 - sun) + sun * 0.6, 0.5 - y * 0.5};
  }
  const double depth = (y - 0.5) * 2.0;
  const int column = static_cast<int>(std::floor((x - 0.5) / depth * 4.0));
  const int row = static_cast<int>(std::floor(1.0 / depth * 2.0));
  const double shade = ((column + row) & 1) ? 0.9 : 0.15;
  return {shade * depth, shade * 0.4 * depth, shade * depth * 1.1};
}

// The Image effect shows the top-left 0.64 x 0.96 of a texture as a 4:3 picture: the painter
// sees that part as the whole picture, square pixels and all.
Painter ForImage(Painter painter) {
  return [painter](double x, double y) { return painter(x / 0.64, y / 0.96); };
}

bool Write(const std::string& path, const Painting& painting) {
  const PictureFormat format = path.ends_with(".bmp")   ? PictureFormat::Bmp
                               : path.ends_with(".png") ? PictureFormat::Png
                                                        : PictureFormat::Jpeg;
  try {
    const std::vector<std::uint8_t> file = EncodePicture(
        {painting.texels.data(), painting.width, painting.height, painting.width * 4, false},
        format, 90);
    WriteFileAtomically(path, file);
    return true;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "demo-textures: cannot write %s: %s\n", path.c_str(), error.what());
    return false;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || std::string(argv[1]) == "--help") {
    std::fprintf(stderr, "usage: demo-textures OUTDIR\nWrites the bundled show's pictures.\n");
    return argc == 2 ? 0 : 2;
  }
  const std::string folder = std::string(argv[1]) + "/";
  const bool written = Write(folder + "flare.bmp", Paint(128, 128, Flare)) &&
                       Write(folder + "emblem.png", Paint(256, 256, ForImage(Emblem))) &&
                       Write(folder + "plasma.jpg", Paint(512, 512, ForImage(Plasma))) &&
                       Write(folder + "horizon.png", Paint(512, 512, ForImage(Horizon)));
  return written ? 0 : 1;
}
