#include "effects/effect_support.h"

#include <algorithm>

#include "app/display.h"
#include "app/render_targets.h"

std::optional<DrawTarget> SelectTarget(std::int32_t slot) {
  IDirect3DDevice8* device = Display::Instance().device();
  RenderTargets& targets = RenderTargets::Instance();
  if (device == nullptr || targets.Count() == 0) return std::nullopt;
  targets.Select(static_cast<UINT>(slot), 0);
  const RenderTarget& selected = targets.Slot(targets.Current());
  const D3DVIEWPORT8& viewport = selected.viewport;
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

FlatDrawState::~FlatDrawState() {
  device_->SetRenderState(D3DRS_ZENABLE, TRUE);
  device_->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  device_->SetRenderState(D3DRS_LIGHTING, TRUE);
}
