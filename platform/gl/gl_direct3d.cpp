/*
 * Answers capability and depth-format queries and checks the arguments of device creation before
 * handing over to GlDevice::Create. The texture limit comes from a short-lived context on first
 * need and is kept in the object, so later queries open no window. A process-wide test switch can
 * make creation fail unless software vertex processing is asked for.
 */
#include "platform/gl/gl_direct3d.h"

#include "platform/gl/device.h"
#include "platform/gl/fixed_function.h"
#include "platform/gl/formats.h"
#include "platform/testing.h"

namespace {

bool& FailHardware() {
  static bool fail = false;
  return fail;
}

// Reads the GL limits once, through a hidden window of its own, before any device exists.
GLint ProbeMaxTextureSize() {
  WindowSettings settings{"probe", 0, 16, 16, 0, WindowMode::Hidden};
  auto window = NativeWindow::Create(settings);
  // A dynamic_cast of null is null, so a failed window and one of another kind both end in the 0
  // below.
  auto* surface = dynamic_cast<GlWindow*>(window.get());
  if (!surface) return 0;
  auto context = surface->CreateContext();
  return context ? context->maxTextureSize() : 0;
}

}  // namespace

void platform_testing::FailHardwareVertexProcessing(bool on) { FailHardware() = on; }

HRESULT GlDirect3D::GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps) {
  if (adapter >= GetAdapterCount() || type != D3DDEVTYPE_HAL || !caps) {
    return D3DERR_INVALIDCALL;
  }
  // Zero doubles as "not probed yet", so a failed probe is tried again on the next call.
  if (maxTextureSize_ == 0) maxTextureSize_ = ProbeMaxTextureSize();
  if (maxTextureSize_ == 0) return D3DERR_NOTAVAILABLE;
  *caps = {};
  caps->DeviceType = type;
  caps->AdapterOrdinal = adapter;
  caps->PresentationIntervals = D3DPRESENT_INTERVAL_ONE | D3DPRESENT_INTERVAL_IMMEDIATE;
  caps->TextureCaps = D3DPTEXTURECAPS_POW2;
  caps->MaxTextureWidth = caps->MaxTextureHeight = static_cast<DWORD>(maxTextureSize_);
  caps->MaxActiveLights = kMaxActiveLights;
  return D3D_OK;
}

HRESULT GlDirect3D::CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT, D3DFORMAT,
                                           D3DFORMAT depthStencilFormat) {
  if (adapter >= GetAdapterCount() || type != D3DDEVTYPE_HAL) return D3DERR_INVALIDCALL;
  // Off-screen framebuffers take these depth formats with any colour format.
  return DepthFormatInternal(depthStencilFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
}

HRESULT GlDirect3D::CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviour,
                                 D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice8** device) {
  // Checked apart from the other arguments, because *device is cleared even when those are
  // rejected.
  if (!device) return D3DERR_INVALIDCALL;
  *device = nullptr;
  if (adapter >= GetAdapterCount() || type != D3DDEVTYPE_HAL || !parameters) {
    return D3DERR_INVALIDCALL;
  }
  const DWORD processing =
      behaviour & (D3DCREATE_HARDWARE_VERTEXPROCESSING | D3DCREATE_MIXED_VERTEXPROCESSING |
                   D3DCREATE_SOFTWARE_VERTEXPROCESSING);
  // Exactly one of the three flags must be set: hardware and software together equal none of these
  // values and are rejected, as is no flag.
  if (processing != D3DCREATE_HARDWARE_VERTEXPROCESSING &&
      processing != D3DCREATE_MIXED_VERTEXPROCESSING &&
      processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING) {
    return D3DERR_INVALIDCALL;
  }
  if (FailHardware() && processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING) {
    return D3DERR_NOTAVAILABLE;
  }
  // The focus window stands in only when the parameters name no device window.
  auto* window =
      dynamic_cast<GlWindow*>(parameters->hDeviceWindow ? parameters->hDeviceWindow : focusWindow);
  if (!window) return D3DERR_INVALIDCALL;
  return GlDevice::Create(window, *parameters, device);
}
