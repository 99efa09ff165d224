/*
 * Keeps the surfaces effects draw into and switches the device between them. Init must come first,
 * as it fills slot 0 from the device; Create then adds off-screen slots. In each frame ArmClears
 * marks the slots and Select clears a marked one when it is first chosen. Around a device reset,
 * ReleaseForReset drops the surfaces and notes which off-screen slots had them, and Restore makes
 * those again from the sizes and formats left in the table.
 */
#include "stage/render_targets.h"

#include "base/assertion.h"
#include "platform/d3dx8.h"

namespace {

D3DVIEWPORT8 Viewport(DWORD x, DWORD y, DWORD width, DWORD height) {
  return {x, y, width, height, 0.0f, 1.0f};
}

// The letterboxed height of a back-buffer-sized target: 16:9, never taller than it is.
DWORD LetterboxHeight(bool letterbox, UINT width, UINT height) {
  // 800x600 gives 450 lines. A 1920x800 target would need 1080, more than it has, so it keeps its
  // 800.
  const UINT cut = letterbox ? width * 9 / 16 : height;
  return cut > height ? height : cut;
}

}  // namespace

RenderTargets& RenderTargets::Instance() {
  // The display is complete before this table is, so at exit the table is destroyed first and its
  // surfaces go before the device.
  static RenderTargets targets(Display::Instance());
  return targets;
}

// Asks for whatever target the device has at the moment, so it must run while that is still the
// back buffer: after creation or a reset, before another slot is selected. Slot 0 must exist.
void RenderTargets::TakeBackBuffer() {
  IDirect3DDevice8* device = display_.device();
  device->GetRenderTarget(slots_[0].colorSurface.Receive());
  device->GetDepthStencilSurface(slots_[0].depthSurface.Receive());
}

void RenderTargets::Init(bool letterbox) {
  // Starts over with slot 0 alone; off-screen slots from before are dropped.
  slots_.assign(1, RenderTarget{});
  TakeBackBuffer();
  RenderTarget& back = slots_[0];
  back.autoClear = true;
  back.width = display_.presentParameters().BackBufferWidth;
  back.height = display_.presentParameters().BackBufferHeight;
  const DWORD height = LetterboxHeight(letterbox, back.width, back.height);
  // Centres the picture: at 800x600 with letterboxing, 450 lines start at y = 75, leaving bars of
  // 75 above and below.
  back.viewport = Viewport(0, (back.height - height) / 2, back.width, height);
  letterbox_ = letterbox;
}

void RenderTargets::Create(UINT slot, INT width, INT height) {
  // Off-screen slots need the back buffer's slot and its device first.
  if (slot < 1 || slot >= limits::kRenderTargetSlots || slots_.empty()) return;
  // Needed before a slot is made anew, because CreateResources takes a slot that still holds
  // anything as done and would keep the old size.
  Release(slot);
  const std::size_t size = slots_.size();
  // Slots skipped over are added empty: Create(3) on a table with only slot 0 adds 1, 2 and 3, and
  // a failure removes the three again. Growing may move the elements, so the reference to the slot
  // is taken only afterwards.
  if (slots_.size() < slot + 1) slots_.resize(slot + 1);
  DEMO_ASSERT(slots_.size() <= limits::kRenderTargetSlots);

  const D3DPRESENT_PARAMETERS& parameters = display_.presentParameters();
  bool backBufferSized = false;
  UINT askedWidth = static_cast<UINT>(width);
  UINT askedHeight = static_cast<UINT>(height);
  // A single 0 is enough to take both measures from the back buffer: 512 by 0 does not keep the
  // 512.
  if (width == 0 || height == 0) {
    askedWidth = parameters.BackBufferWidth;
    askedHeight = parameters.BackBufferHeight;
    backBufferSized = true;
  }
  RenderTarget& target = slots_[slot];
  target.width = askedWidth;
  target.height = askedHeight;
  target.levels = 1;
  target.format = parameters.BackBufferFormat;
  target.depthFormat = parameters.AutoDepthStencilFormat;
  // May change the size and format to what the device supports, for instance 800x600 to 1024x1024.
  // The viewport below keeps the size asked for, and TexCoordScale bridges the difference.
  D3DXCheckTextureRequirements(display_.device(), &target.width, &target.height, &target.levels,
                               D3DUSAGE_RENDERTARGET, &target.format, D3DPOOL_DEFAULT);
  // Off-screen viewports sit at the top left; letterboxing cuts only back-buffer-sized ones.
  target.viewport = Viewport(
      0, 0, askedWidth, LetterboxHeight(letterbox_ && backBufferSized, askedWidth, askedHeight));
  // A failed slot that was added for this goes again; one that existed before stays, empty.
  if (!CreateResources(target)) slots_.resize(size);
}

bool RenderTargets::CreateResources(RenderTarget& target) {
  if (target.colorSurface || target.depthSurface || target.texture) return true;
  IDirect3DDevice8* device = display_.device();
  // The order matters: the surface comes from the texture, so the chain must stop at the first
  // failure. Whatever was made by then is released, leaving the slot either complete or empty.
  if (FAILED(device->CreateTexture(target.width, target.height, target.levels,
                                   D3DUSAGE_RENDERTARGET, target.format, D3DPOOL_DEFAULT,
                                   target.texture.Receive())) ||
      FAILED(target.texture->GetSurfaceLevel(0, target.colorSurface.Receive())) ||
      FAILED(device->CreateDepthStencilSurface(target.width, target.height, target.depthFormat,
                                               D3DMULTISAMPLE_NONE,
                                               target.depthSurface.Receive()))) {
    ReleaseResources(target);
    return false;
  }
  return true;
}

// Only the surfaces and texture go. Size, format, viewport and clear setting stay, which is what
// lets Restore rebuild the slot.
void RenderTargets::ReleaseResources(RenderTarget& target) {
  target.colorSurface.Reset();
  target.texture.Reset();
  target.depthSurface.Reset();
}

void RenderTargets::Release(UINT slot) {
  // Slot 0 is left out: its surfaces belong to the device and are let go only for a reset or at
  // shutdown.
  if (slot >= 1 && slot < slots_.size()) ReleaseResources(slots_[slot]);
}

void RenderTargets::SetAutoClear(UINT slot, bool on) {
  // Takes effect at the next ArmClears; a clear already pending in this frame is not touched.
  if (slot < slots_.size()) slots_[slot].autoClear = on;
}

void RenderTargets::ArmClears() {
  // Overwrites the mark either way, so a clear left unused in the last frame does not carry over
  // once automatic clearing is off.
  for (RenderTarget& target : slots_) target.clearPending = target.autoClear;
}

void RenderTargets::Select(UINT slot, D3DCOLOR color) {
  // An empty slot is ignored like one out of range: the device keeps its previous target and
  // current_ its value.
  if (slot >= slots_.size() || !slots_[slot].colorSurface) return;
  RenderTarget& target = slots_[slot];
  IDirect3DDevice8* device = display_.device();
  device->SetRenderTarget(target.colorSurface.get(), target.depthSurface.get());
  // Must stand between the two device calls: setting a render target widens the viewport to the
  // full surface, and a clear reaches only the viewport. After SetViewport the letterbox bars
  // would be missed.
  if (target.clearPending) ClearSelected(slot, color);
  device->SetViewport(&target.viewport);
  current_ = slot;
}

void RenderTargets::ClearSelected(UINT slot, D3DCOLOR color) {
  RenderTarget& target = slots_[slot];
  IDirect3DDevice8* device = display_.device();
  // Colour only; depth is left to whoever draws. For slot 0 with 0xFF000000 the mask below leaves
  // 0, so this clear is the only one, whereas an off-screen slot is cleared to that value, alpha
  // included.
  if (slot == 0) device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 0.0f, 0);
  // The back buffer's bars stay black unless a colour is asked for; its alpha byte does not
  // count.
  if (slot != 0 || (color & 0x00FFFFFF) != 0) {
    const D3DRECT rect{static_cast<LONG>(target.viewport.X), static_cast<LONG>(target.viewport.Y),
                       static_cast<LONG>(target.viewport.X + target.viewport.Width),
                       static_cast<LONG>(target.viewport.Y + target.viewport.Height)};
    device->Clear(0, nullptr, D3DCLEAR_TARGET, color, 0.0f, 0);
    device->Clear(1, &rect, D3DCLEAR_TARGET, color, 0.0f, 0);
  }
  target.clearPending = false;
}

void RenderTargets::BindTexture(UINT slot, DWORD stage) {
  // For slot 0 or an empty slot the stage keeps the texture it had, rather than being unbound.
  if (slot >= 1 && slot < slots_.size() && slots_[slot].texture) {
    display_.device()->SetTexture(stage, slots_[slot].texture.get());
  }
}

const RenderTarget& RenderTargets::Slot(UINT slot) const {
  DEMO_ASSERT(slot < slots_.size());
  // at() checks the range on its own, so a bad slot throws even where the assertion lets it
  // through.
  return slots_.at(slot);
}

// Measured on the viewport, not the surface: a letterboxed 800x600 back buffer gives 800 / 450,
// about 1.78.
float RenderTargets::AspectRatio(UINT slot) const {
  const D3DVIEWPORT8& viewport = Slot(slot).viewport;
  return static_cast<float>(viewport.Width) / static_cast<float>(viewport.Height);
}

// The part of the texture that holds the picture: 800x600 drawn in a 1024x1024 texture gives about
// 0.78 and 0.59, the coordinates of its lower right corner.
std::pair<float, float> RenderTargets::TexCoordScale(UINT slot) const {
  const RenderTarget& target = Slot(slot);
  return {static_cast<float>(target.viewport.Width) / static_cast<float>(target.width),
          static_cast<float>(target.viewport.Height) / static_cast<float>(target.height)};
}

void RenderTargets::ReleaseForReset() {
  for (UINT slot = 0; slot < slots_.size(); ++slot) {
    if (!slots_[slot].colorSurface) continue;
    // Slot 0 is not noted because Restore takes it from the device. Calling this twice notes no
    // slot twice, as the second pass finds the surfaces gone.
    if (slot > 0) releasedForReset_.push_back(slot);
    ReleaseResources(slots_[slot]);
  }
}

void RenderTargets::Restore() {
  // The slots kept their sizes and formats; a failure leaves one empty.
  for (const UINT slot : releasedForReset_) CreateResources(slots_[slot]);
  // A slot that could not be remade is forgotten here; it stays empty through later resets until
  // Create is called for it.
  releasedForReset_.clear();
  TakeBackBuffer();
  IDirect3DDevice8* device = display_.device();
  // Both buffers of the swap chain start black, the letterbox bars included.
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
  device->Present(nullptr, nullptr, nullptr, nullptr);
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
}

void RenderTargets::Shutdown() {
  // The slots themselves remain, so Count is unchanged, but Select and BindTexture ignore them now
  // that they are empty.
  for (RenderTarget& target : slots_) ReleaseResources(target);
}
