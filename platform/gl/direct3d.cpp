/*
 * Answers questions about adapters and display modes out of SDL's video, where an adapter number
 * is an SDL display index. Direct3DCreate8 hands out the object, or null when SDL's video is not
 * ready. Nothing is cached: the counts and modes are asked of SDL again at every call, so index
 * checks go by the displays of that moment.
 */
#include <SDL2/SDL.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>

#include "platform/d3d8.h"
#include "platform/gl/gl_direct3d.h"
#include "platform/gl/sdl_window.h"

namespace {

// SDL's RGB888 is a 32-bit pixel with an unused top byte, hence X8R8G8B8, while RGB24 is the
// packed 24-bit one. EnumAdapterModes still reports a mode whose layout is not listed, as
// D3DFMT_UNKNOWN.
D3DFORMAT FromSdlFormat(Uint32 format) {
  switch (format) {
    case SDL_PIXELFORMAT_RGB888:
      return D3DFMT_X8R8G8B8;
    case SDL_PIXELFORMAT_ARGB8888:
      return D3DFMT_A8R8G8B8;
    case SDL_PIXELFORMAT_RGB24:
      return D3DFMT_R8G8B8;
    case SDL_PIXELFORMAT_RGB565:
      return D3DFMT_R5G6B5;
    case SDL_PIXELFORMAT_RGB555:
      return D3DFMT_X1R5G5B5;
    case SDL_PIXELFORMAT_ARGB1555:
      return D3DFMT_A1R5G5B5;
    default:
      return D3DFMT_UNKNOWN;
  }
}

// What tells an adapter apart in the dialog: its output's name and its size, "HDMI-1,
// 1920x1080"; where two are alike in both (two outputs the window system names alike, as
// Xvfb's screens all are), the ordinal from 1 as well.
std::string AdapterDescription(int display) {
  const auto plain = [](int index) {
    const char* name = SDL_GetDisplayName(index);
    std::string text = name != nullptr ? name : "display";
    SDL_Rect bounds{};
    if (SDL_GetDisplayBounds(index, &bounds) == 0) {
      text += ", " + std::to_string(bounds.w) + "x" + std::to_string(bounds.h);
    }
    return text;
  };
  const std::string description = plain(display);
  // With displays 0 and 1 both reading "screen, 1024x768", display 1 becomes "screen, 1024x768
  // (2)".
  for (int other = 0; other < SDL_GetNumVideoDisplays(); ++other) {
    if (other != display && plain(other) == description) {
      return description + " (" + std::to_string(display + 1) + ")";
    }
  }
  return description;
}

// The displays and modes of SDL's video.
class SdlDirect3D final : public GlDirect3D {
 public:
  UINT GetAdapterCount() override {
    // SDL returns a negative number on failure, which the cast alone would turn into a huge count.
    return static_cast<UINT>(std::max(0, SDL_GetNumVideoDisplays()));
  }

  HRESULT GetAdapterIdentifier(UINT adapter, DWORD, D3DADAPTER_IDENTIFIER8* identifier) override {
    if (adapter >= GetAdapterCount() || !identifier) return D3DERR_INVALIDCALL;
    *identifier = {};
    const std::string description = AdapterDescription(static_cast<int>(adapter));
    // Copying one byte less than the zeroed field holds keeps a long text terminated.
    std::strncpy(identifier->Description, description.c_str(), sizeof identifier->Description - 1);
    const char* driver = SDL_GetCurrentVideoDriver();
    std::strncpy(identifier->Driver, driver ? driver : "", sizeof identifier->Driver - 1);
    return D3D_OK;
  }

  UINT GetAdapterModeCount(UINT adapter) override {
    if (adapter >= GetAdapterCount()) return 0;
    return static_cast<UINT>(std::max(0, SDL_GetNumDisplayModes(static_cast<int>(adapter))));
  }

  HRESULT EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* displayMode) override {
    // An adapter out of range has a mode count of 0, so this rejects it too.
    if (!displayMode || mode >= GetAdapterModeCount(adapter)) return D3DERR_INVALIDCALL;
    SDL_DisplayMode sdl{};
    if (SDL_GetDisplayMode(static_cast<int>(adapter), static_cast<int>(mode), &sdl) != 0) {
      return D3DERR_INVALIDCALL;
    }
    *displayMode = {static_cast<UINT>(sdl.w), static_cast<UINT>(sdl.h),
                    static_cast<UINT>(sdl.refresh_rate), FromSdlFormat(sdl.format)};
    return D3D_OK;
  }
};

}  // namespace

IDirect3D8* Direct3DCreate8(UINT) {
  if (!SdlVideoReady()) return nullptr;
  return new SdlDirect3D;
}
