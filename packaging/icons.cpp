// demo-icons ICON.bmp OUTDIR NAME SIZE...: the program's icon as OUTDIR/SIZExSIZE/apps/NAME.png
// for each SIZE, the layout of the hicolor icon theme. Each pixel of a picture averages the
// source pixels it covers, weighted by the area covered, so that whole multiples keep the
// icon's pixels sharp and other sizes blend them evenly. The same icon gives the same files.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

// The icon, four bytes a pixel in R, G, B, A order.
struct Source {
  SDL_Surface* surface;  // RGBA32

  const std::uint8_t* Pixel(int x, int y) const {
    return static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch + x * 4;
  }
};

// How much of source cell [cell, cell + 1) lies in [from, to).
double Overlap(double from, double to, int cell) {
  return std::max(0.0, std::min(to, cell + 1.0) - std::max(from, static_cast<double>(cell)));
}

SDL_Surface* Resample(const Source& source, int size) {
  SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_RGBA32);
  if (out == nullptr) return nullptr;
  const double scaleX = static_cast<double>(source.surface->w) / size;
  const double scaleY = static_cast<double>(source.surface->h) / size;
  for (int y = 0; y < size; ++y) {
    const double top = y * scaleY, bottom = (y + 1) * scaleY;
    for (int x = 0; x < size; ++x) {
      const double left = x * scaleX, right = (x + 1) * scaleX;
      double sum[4] = {0, 0, 0, 0};
      for (int sy = static_cast<int>(top); sy < std::ceil(bottom); ++sy) {
        const double rowWeight = Overlap(top, bottom, sy);
        for (int sx = static_cast<int>(left); sx < std::ceil(right); ++sx) {
          const double weight = rowWeight * Overlap(left, right, sx);
          const std::uint8_t* pixel = source.Pixel(sx, sy);
          for (int c = 0; c < 4; ++c) sum[c] += weight * pixel[c];
        }
      }
      std::uint8_t* target = static_cast<std::uint8_t*>(out->pixels) + y * out->pitch + x * 4;
      const double area = scaleX * scaleY;
      for (int c = 0; c < 4; ++c) {
        target[c] = static_cast<std::uint8_t>(std::lround(std::clamp(sum[c] / area, 0.0, 255.0)));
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
  SDL_Surface* loaded = SDL_LoadBMP(argv[1]);
  if (loaded == nullptr) return Fail(std::string(argv[1]) + ": " + SDL_GetError());
  const Source source{SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0)};
  SDL_FreeSurface(loaded);
  if (source.surface == nullptr) return Fail(std::string(argv[1]) + ": " + SDL_GetError());
  for (int i = 4; i < argc; ++i) {
    const int size = std::atoi(argv[i]);
    if (size <= 0 || size > 1024) return Fail(std::string("bad size ") + argv[i]);
    const std::string sizeName = std::to_string(size) + "x" + std::to_string(size);
    const std::filesystem::path folder = std::filesystem::path(argv[2]) / sizeName / "apps";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return Fail(folder.string() + ": " + error.message());
    const std::string file = (folder / (std::string(argv[3]) + ".png")).string();
    SDL_Surface* picture = Resample(source, size);
    if (picture == nullptr || IMG_SavePNG(picture, file.c_str()) != 0) {
      return Fail(file + ": " + SDL_GetError());
    }
    SDL_FreeSurface(picture);
  }
  SDL_FreeSurface(source.surface);
  return 0;
}
