/*
 * Blends a solid-colour rectangle over the slot, taking its opacity from a tiny texture made anew
 * in each drawn frame. Render asks Alpha for the opacity of the moment, has OpacityTexel put it
 * into a texture, and draws one quad whose vertices carry the colour. Blending and the texture are
 * switched off again afterwards, while FlatDrawState handles depth and lighting.
 */
#include "effects/fade.h"

#include <algorithm>

#include "effects/effect_support.h"
#include "platform/d3dx8.h"
#include "script/effect_registry.h"
#include "stage/screen_vertex.h"

namespace {

const EffectFactoryFor<Fade> factory;
const RegisterEffect registration("Fade", factory);

// A one-texel texture of white with the opacity, which stage 0 modulates with the vertex
// colour. None when it cannot be made.
Ref<IDirect3DTexture8> OpacityTexel(IDirect3DDevice8* device, std::int32_t alpha) {
  UINT width = 1, height = 1, levels = 1;
  D3DFORMAT format = D3DFMT_A8R8G8B8;
  // This call may change the size and format to ones the device supports, so the format is tested
  // again before the texel is written as 32-bit ARGB.
  D3DXCheckTextureRequirements(device, &width, &height, &levels, 0, &format, D3DPOOL_MANAGED);
  Ref<IDirect3DTexture8> texture;
  if (FAILED(device->CreateTexture(width, height, levels, 0, format, D3DPOOL_MANAGED,
                                   texture.Receive()))) {
    return {};
  }
  D3DLOCKED_RECT locked;
  if (format == D3DFMT_A8R8G8B8 && SUCCEEDED(texture->LockRect(0, &locked, nullptr, 0))) {
    *static_cast<std::uint32_t*>(locked.pBits) =
        (static_cast<std::uint32_t>(alpha) << 24) | 0x00FFFFFFu;
    texture->UnlockRect(0);
  }
  return texture;
}

}  // namespace

Fade::Fade(const ParamList& params, const ShowServices& services)
    : output_(services),
      color_(static_cast<D3DCOLOR>(ParamAt(params, 0).integer)),
      reverse_(ParamAt(params, 1).integer != 0),
      duration_(ParamAt(params, 2).integer) {}

std::int32_t Fade::Alpha(std::int32_t elapsed) const {
  // Handled before the clamp, whose lower bound must not exceed its upper one, as it would with a
  // negative duration.
  if (duration_ <= 0) return reverse_ ? 0 : 255;
  const std::int64_t time = std::clamp(elapsed, 0, duration_);
  // With a duration of 1000 and elapsed 250, the plain fade gives 250 × 255 / 1000 = 63 and the
  // reversed one 750 × 255 / 1000 = 191.
  const std::int64_t a = reverse_ ? duration_ - time : time;
  // 64 bits, as long durations would overflow the product.
  return static_cast<std::int32_t>(a * 255 / duration_);
}

bool Fade::Ended(std::int32_t elapsed) const { return elapsed > duration_; }

bool Fade::Render(std::int32_t elapsed) {
  if (Ended(elapsed)) return false;
  const auto area = output_.SelectTarget(target);
  if (!area) return true;
  IDirect3DDevice8* device = area->device;
  const Ref<IDirect3DTexture8> texel = OpacityTexel(device, Alpha(elapsed));
  if (!texel) return true;

  const FlatDrawState flat(device);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device->SetTexture(0, texel.get());
  const float left = area->x, top = area->y;
  const float right = area->x + area->width - 0.001f, bottom = area->y + area->height - 0.001f;
  // All corners use texture coordinate 0, 0, so the opacity is the same across the quad.
  const ColoredTexturedScreenVertex quad[4] = {{left, top, 1.0f, 1.0f, color_, 0.0f, 0.0f},
                                               {left, bottom, 1.0f, 1.0f, color_, 0.0f, 0.0f},
                                               {right, top, 1.0f, 1.0f, color_, 0.0f, 0.0f},
                                               {right, bottom, 1.0f, 1.0f, color_, 0.0f, 0.0f}};
  DrawScreenVertices<ColoredTexturedScreenVertex>(device, D3DPT_TRIANGLESTRIP, 2, quad);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  // Unbinding drops the device's own reference to this frame's texture.
  device->SetTexture(0, nullptr);
  return true;
}
