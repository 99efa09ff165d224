/*
 * Presents the browser as a Direct3D 8 system with one adapter. The constructor measures the
 * screen and fills the mode list, which then stays fixed for the object's life; the enumeration
 * methods only check their arguments against it. A later change of screen or zoom shows up only in
 * a newly created object.
 */
#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/d3d8.h"
#include "platform/gl/gl_direct3d.h"

namespace {

// The screen's size in device pixels.
// clang-format off
EM_JS(int, ScreenWidth, (), { return Math.round(screen.width * (window.devicePixelRatio || 1)); });
// The page reports CSS pixels: a height of 864 at a ratio of 1.25 is 1080 device pixels.
EM_JS(int, ScreenHeight, (),
      { return Math.round(screen.height * (window.devicePixelRatio || 1)); });

// The page's one adapter, whose modes are the usual sizes that fit the screen and the screen's
// own, in 32 bits at the browser's 60 frames a second.
class PageDirect3D final : public GlDirect3D {
 public:
  PageDirect3D() {
    // A negative number cast to UINT would become huge and let every size pass.
    const UINT width = static_cast<UINT>(std::max(0, ScreenWidth()));
    const UINT height = static_cast<UINT>(std::max(0, ScreenHeight()));
    constexpr UINT kSizes[][2] = {{640, 480},   {800, 600},  {1024, 768}, {1280, 720},
                                  {1280, 1024}, {1366, 768}, {1600, 900}, {1920, 1080},
                                  {2560, 1440}, {3840, 2160}};
    for (const auto& size : kSizes) {
      // The screen's own size is skipped here because it is added last, so it is not listed twice.
      // A 1920 × 1080 screen gets seven smaller modes, then its own.
      if (size[0] <= width && size[1] <= height && !(size[0] == width && size[1] == height)) {
        modes_.push_back({size[0], size[1], 60, D3DFMT_X8R8G8B8});
      }
    }
    if (width > 0 && height > 0) modes_.push_back({width, height, 60, D3DFMT_X8R8G8B8});
  }

  UINT GetAdapterCount() override { return 1; }

  HRESULT GetAdapterIdentifier(UINT adapter, DWORD, D3DADAPTER_IDENTIFIER8* identifier) override {
    if (adapter >= GetAdapterCount() || !identifier) return D3DERR_INVALIDCALL;
    *identifier = {};
    // The struct was zeroed and the last byte is left out of the copy, so the string stays
    // terminated.
    std::strncpy(identifier->Description, "WebGL 2", sizeof identifier->Description - 1);
    std::strncpy(identifier->Driver, "browser", sizeof identifier->Driver - 1);
    return D3D_OK;
  }

  UINT GetAdapterModeCount(UINT adapter) override {
    return adapter < GetAdapterCount() ? static_cast<UINT>(modes_.size()) : 0;
  }

  HRESULT EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* displayMode) override {
    // An unknown adapter has 0 modes, so this one test refuses it as well.
    if (!displayMode || mode >= GetAdapterModeCount(adapter)) return D3DERR_INVALIDCALL;
    *displayMode = modes_[mode];
    return D3D_OK;
  }

 private:
  std::vector<D3DDISPLAYMODE> modes_;
};

}  // namespace

IDirect3D8* Direct3DCreate8(UINT) { return new PageDirect3D; }
