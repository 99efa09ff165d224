#include "tools/capture/frame_writer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <stdexcept>
#include <vector>

std::string FrameFileName(std::int32_t time) {
  char name[32];
  std::snprintf(name, sizeof name, "frame_%07d.png", static_cast<int>(time));
  return name;
}

void WriteFrame(IDirect3DDevice8* device, const std::string& folder, std::int32_t time) {
  const std::string path = folder + "/" + FrameFileName(time);
  Ref<IDirect3DSurface8> back;
  D3DSURFACE_DESC desc;
  D3DLOCKED_RECT locked;
  if (FAILED(device->GetRenderTarget(back.Receive())) || FAILED(back->GetDesc(&desc)) ||
      FAILED(back->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
    throw std::runtime_error("cannot read the picture for " + path);
  }
  // The back buffer's alpha is not part of the picture.
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
      locked.pBits, static_cast<int>(desc.Width), static_cast<int>(desc.Height), 32, locked.Pitch,
      SDL_PIXELFORMAT_RGB888);
  const bool saved = surface != nullptr && IMG_SavePNG(surface, path.c_str()) == 0;
  SDL_FreeSurface(surface);
  back->UnlockRect();
  if (!saved) throw std::runtime_error("cannot write " + path + ": " + SDL_GetError());
}
