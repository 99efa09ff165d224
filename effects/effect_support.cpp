/*
 * Gives effects the area to draw into and the device states for flat drawing. SelectTarget reports
 * the viewport of the slot that is current after the selection, which need not be the one asked
 * for, and FlatDrawState brackets the drawing that follows.
 */
#include "effects/effect_support.h"

#include <algorithm>

#include "stage/display.h"
#include "stage/render_targets.h"

EffectOutput::EffectOutput(const ShowServices& services)
    : display_(*services.display), targets_(*services.targets) {}

IDirect3DDevice8* EffectOutput::device() const { return display_.device(); }

std::optional<DrawTarget> EffectOutput::SelectTarget(std::int32_t slot) const {
  IDirect3DDevice8* device = display_.device();
  if (device == nullptr || targets_.Count() == 0) return std::nullopt;
  targets_.Select(static_cast<UINT>(slot), 0);
  const RenderTarget& selected = targets_.Slot(targets_.Current());
  const D3DVIEWPORT8& viewport = selected.viewport;
  // A viewport that starts at 100 and is 640 long shows 412 on a surface of 512; the test on start
  // keeps the unsigned difference from wrapping.
  const auto shown = [](DWORD start, DWORD extent, UINT surface) {
    return static_cast<float>(start < surface ? std::min<DWORD>(extent, surface - start) : 0);
  };
  return DrawTarget{device,
                    static_cast<float>(viewport.X),
                    static_cast<float>(viewport.Y),
                    static_cast<float>(viewport.Width),
                    static_cast<float>(viewport.Height),
                    shown(viewport.X, viewport.Width, selected.width),
                    shown(viewport.Y, viewport.Height, selected.height)};
}

FlatDrawState::FlatDrawState(IDirect3DDevice8* device) : device_(device) {
  device_->SetRenderState(D3DRS_ZENABLE, FALSE);
  device_->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device_->SetRenderState(D3DRS_DITHERENABLE, TRUE);
}

// Culling and dithering stay as the constructor set them.
FlatDrawState::~FlatDrawState() {
  device_->SetRenderState(D3DRS_ZENABLE, TRUE);
  device_->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  device_->SetRenderState(D3DRS_LIGHTING, TRUE);
}
