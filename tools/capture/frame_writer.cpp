#include "tools/capture/frame_writer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "tools/common/file_io.h"

namespace {

// An SDL stream that appends what is written to a byte vector, so that a picture reaches its
// file whole or not at all.
SDL_RWops* AppendingTo(std::vector<std::uint8_t>& bytes) {
  SDL_RWops* stream = SDL_AllocRW();
  if (stream == nullptr) return nullptr;
  stream->type = SDL_RWOPS_UNKNOWN;
  stream->hidden.unknown.data1 = &bytes;
  stream->size = [](SDL_RWops*) -> Sint64 { return -1; };
  // Only where the end is, for a writer that asks.
  stream->seek = [](SDL_RWops* self, Sint64 offset, int whence) -> Sint64 {
    const auto* written = static_cast<std::vector<std::uint8_t>*>(self->hidden.unknown.data1);
    if (whence == RW_SEEK_CUR && offset == 0) return static_cast<Sint64>(written->size());
    return SDL_SetError("a picture is written from start to end");
  };
  stream->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
  stream->write = [](SDL_RWops* self, const void* data, size_t size, size_t count) -> size_t {
    auto* written = static_cast<std::vector<std::uint8_t>*>(self->hidden.unknown.data1);
    const auto* from = static_cast<const std::uint8_t*>(data);
    written->insert(written->end(), from, from + size * count);
    return count;
  };
  stream->close = [](SDL_RWops* self) -> int {
    SDL_FreeRW(self);
    return 0;
  };
  return stream;
}

}  // namespace

std::string FrameFileName(std::int32_t time) {
  char name[32];
  std::snprintf(name, sizeof name, "frame_%07d.png", static_cast<int>(time));
  return name;
}

void PngFrameWriter::Write(const FramePixels& pixels, std::int32_t time) {
  const std::string name = FrameFileName(time), path = folder_ + "/" + name;
  // The back buffer's alpha is not part of the picture.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<std::uint8_t*>(pixels.bits), static_cast<int>(pixels.width),
      static_cast<int>(pixels.height), 32, pixels.pitch, SDL_PIXELFORMAT_RGB888);
  std::vector<std::uint8_t> png;
  SDL_RWops* stream = surface != nullptr ? AppendingTo(png) : nullptr;
  const bool encoded = stream != nullptr && IMG_SavePNG_RW(surface, stream, 1) == 0;
  SDL_FreeSurface(surface);
  if (!encoded) throw std::runtime_error("cannot write " + path + ": " + SDL_GetError());
  FolderFile file(opened_.get(), name, path);
  if (!WriteAll(file.descriptor(), png)) {
    throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
  }
  file.Commit();
}
