/*
 * Reads one pixel of a picture file after converting it to a fixed 32-bit layout.
 */
#include "support/png_pixels.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

std::uint32_t PngPixel(const std::string& path, int x, int y) {
  SDL_Surface* loaded = IMG_Load(path.c_str());
  EXPECT_NE(loaded, nullptr) << path;
  if (loaded == nullptr) return 0xDEADBEEF;
  SDL_Surface* surface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB888, 0);
  // The pitch counts bytes: with 256 per row, pixel (3, 2) is element 2 * 256 / 4 + 3 = 131.
  const std::uint32_t pixel =
      static_cast<const std::uint32_t*>(surface->pixels)[y * surface->pitch / 4 + x] & 0xFFFFFF;
  SDL_FreeSurface(surface);
  SDL_FreeSurface(loaded);
  return pixel;
}
