#include "tools/capture/frame_writer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <stdexcept>

std::string FrameFileName(std::int32_t time) {
  char name[32];
  std::snprintf(name, sizeof name, "frame_%07d.png", static_cast<int>(time));
  return name;
}

void PngFrameWriter::Write(const FramePixels& pixels, std::int32_t time) {
  const std::string path = folder_ + "/" + FrameFileName(time);
  // The back buffer's alpha is not part of the picture.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<std::uint8_t*>(pixels.bits), static_cast<int>(pixels.width),
      static_cast<int>(pixels.height), 32, pixels.pitch, SDL_PIXELFORMAT_RGB888);
  const bool saved = surface != nullptr && IMG_SavePNG(surface, path.c_str()) == 0;
  SDL_FreeSurface(surface);
  if (!saved) throw std::runtime_error("cannot write " + path + ": " + SDL_GetError());
}
