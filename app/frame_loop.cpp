#include "app/frame_loop.h"

void DrawShowFrame(Display& display, RenderTargets& targets, LayerTable& layers, std::int32_t t) {
  IDirect3DDevice8* device = display.device();
  targets.ArmClears();
  device->BeginScene();
  layers.Render(t);
  device->EndScene();
}

bool FrameLoop::Handle(WindowEvent event) {
  switch (event) {
    case WindowEvent::Escape:
    case WindowEvent::Close:
      return false;
    case WindowEvent::Space:
      clock_.TogglePause();
      return true;
    default:
      if (onOtherEvent) onOtherEvent(event);
      return true;
  }
}

bool FrameLoop::Pass() {
  NativeWindow* window = display_.window();
  if (waited_ && !Handle(*std::exchange(waited_, std::nullopt))) return false;
  while (const auto event = window->Poll()) {
    if (!Handle(*event)) return false;
  }
  // The end of the show, posted by the pass before, comes after the events already queued.
  if (quitPosted_) return false;
  // Noticed here, the end takes effect at the next pass; this one still draws.
  if (endsWithShow && timeline_.Finished() && !layers_.AnyActive()) quitPosted_ = true;

  timeline_.RunDue(clock_.Now());

  IDirect3DDevice8* device = display_.device();
  const HRESULT cooperative = device->TestCooperativeLevel();
  if (cooperative == D3DERR_DEVICELOST) {
    waited_ = window->Wait();
    return true;
  }
  if (cooperative == D3DERR_DEVICENOTRESET) {
    layers_.OnDeviceLost();
    targets_.ReleaseForReset();
    if (display_.Reset()) targets_.Restore();
    return true;
  }

  const std::int32_t t = clock_.Now();
  DrawShowFrame(display_, targets_, layers_, t);
  if (onFrameDrawn) onFrameDrawn(t);
  device->Present(nullptr, nullptr, nullptr, nullptr);
  return true;
}
