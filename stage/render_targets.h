#pragma once

#include <utility>
#include <vector>

#include "base/limits.h"
#include "platform/d3d8_device.h"
#include "stage/display.h"

// One place an effect can draw into.
struct RenderTarget {
  Ref<IDirect3DSurface8> colorSurface;  // slot 0: the back buffer; else level 0 of texture
  Ref<IDirect3DSurface8> depthSurface;
  Ref<IDirect3DTexture8> texture;  // slots 1 to 3 only
  bool autoClear = false;
  bool clearPending = false;
  UINT width = 0;
  UINT height = 0;
  D3DVIEWPORT8 viewport{};
  UINT levels = 0;
  D3DFORMAT format = D3DFMT_UNKNOWN;
  D3DFORMAT depthFormat = D3DFMT_UNKNOWN;
};

// The table of render targets: slot 0 the back buffer with a viewport cut to 16:9 when
// letterboxing, slots 1 to 3 off-screen textures with depth surfaces of their own, each slot
// cleared at its first selection in a frame when its automatic clear is on. Slot numbers out of
// range are ignored, except by AspectRatio, TexCoordScale and Slot, which take existing slots
// (DEMO_ASSERT). The table never holds more than limits::kRenderTargetSlots slots.
class RenderTargets {
 public:
  // The process's table, on the process's display.
  static RenderTargets& Instance();

  explicit RenderTargets(Display& display) : display_(display) {}

  void Init(bool letterbox);
  // 0 for width or height: the back buffer's size.
  void Create(UINT slot, INT width, INT height);
  void Release(UINT slot);
  void SetAutoClear(UINT slot, bool on);
  // Marks every slot whose automatic clear is on for clearing at its first selection in the
  // frame to come.
  void ArmClears();
  // Makes the slot the device's render target and viewport. A slot marked by ArmClears is
  // cleared first, wholly to color (the back buffer: to black when color is black, whatever its
  // alpha byte), and unmarked, so that later selections in the frame keep what was drawn.
  void Select(UINT slot, D3DCOLOR color);
  void BindTexture(UINT slot, DWORD stage);
  float AspectRatio(UINT slot) const;
  std::pair<float, float> TexCoordScale(UINT slot) const;
  const RenderTarget& Slot(UINT slot) const;
  UINT Current() const { return current_; }
  UINT Count() const { return static_cast<UINT>(slots_.size()); }
  void ReleaseForReset();
  void Restore();
  // Releases every slot's surfaces; Init starts the table again.
  void Shutdown();

 private:
  bool CreateResources(RenderTarget& target);
  // The clear of a selection of a marked slot, on the device's current render target.
  void ClearSelected(UINT slot, D3DCOLOR color);
  static void ReleaseResources(RenderTarget& target);
  void TakeBackBuffer();

  Display& display_;
  std::vector<RenderTarget> slots_;
  bool letterbox_ = false;
  UINT current_ = 0;
  // The off-screen slots to make again after a reset.
  std::vector<UINT> releasedForReset_;
};
