/*
 * Gives each test a fresh hidden window, Direct3D object and device, and reads rendered pixels
 * back into memory. They are built in that order and released in reverse. Drawing and reading go
 * through the device's current state and target, so a test sets those first.
 */
#include "device_fixture.h"

#include <cstring>

void DeviceTest::SetUp() {
  window_ = NativeWindow::Create({"platform test", 0, kWidth, kHeight, 0, WindowMode::Hidden});
  ASSERT_TRUE(window_) << NativeWindow::Error();
  direct3d_ = Ref<IDirect3D8>(Direct3DCreate8(220));
  ASSERT_TRUE(direct3d_);
  D3DPRESENT_PARAMETERS parameters = Parameters();
  ASSERT_EQ(D3D_OK, direct3d_->CreateDevice(0, D3DDEVTYPE_HAL, window_.get(),
                                            D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters,
                                            device_.Receive()));
}

void DeviceTest::TearDown() {
  device_.Reset();
  direct3d_.Reset();
  window_.reset();
}

D3DPRESENT_PARAMETERS DeviceTest::Parameters() const {
  D3DPRESENT_PARAMETERS parameters;
  parameters.BackBufferWidth = kWidth;
  parameters.BackBufferHeight = kHeight;
  parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
  parameters.EnableAutoDepthStencil = TRUE;
  parameters.AutoDepthStencilFormat = D3DFMT_D24S8;
  parameters.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
  return parameters;
}

// Expects 32-bit pixels. Rows are copied one by one because Pitch, in bytes, may exceed Width × 4;
// the result has no padding, so (x, y) is at y × Width + x. If the lock fails, zeros of the full
// size come back and indexing stays in range.
std::vector<std::uint32_t> DeviceTest::Read(IDirect3DSurface8* surface) const {
  D3DSURFACE_DESC desc;
  EXPECT_EQ(D3D_OK, surface->GetDesc(&desc));
  D3DLOCKED_RECT locked;
  std::vector<std::uint32_t> pixels(static_cast<size_t>(desc.Width) * desc.Height);
  if (surface->LockRect(&locked, nullptr, D3DLOCK_READONLY) != D3D_OK) {
    ADD_FAILURE() << "surface cannot be read";
    return pixels;
  }
  for (UINT y = 0; y < desc.Height; ++y) {
    std::memcpy(pixels.data() + y * desc.Width, static_cast<BYTE*>(locked.pBits) + y * locked.Pitch,
                desc.Width * 4);
  }
  surface->UnlockRect();
  return pixels;
}

std::vector<std::uint32_t> DeviceTest::ReadBackBuffer() const {
  Ref<IDirect3DSurface8> backBuffer;
  // This is the target bound at the moment, so it is the back buffer unless a test has set
  // another.
  device_->GetRenderTarget(backBuffer.Receive());
  return Read(backBuffer.get());
}

void DeviceTest::ClearBackBuffer(D3DCOLOR color) const {
  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, color, 1.0f, 0);
}

void DeviceTest::DrawRect(float x0, float y0, float x1, float y1, D3DCOLOR color, float rhw) const {
  // The order top left, top right, bottom left makes the first triangle clockwise, which
  // D3DCULL_CCW keeps.
  const ColorVertex strip[4] = {{x0, y0, 0.5f, rhw, color},
                                {x1, y0, 0.5f, rhw, color},
                                {x0, y1, 0.5f, rhw, color},
                                {x1, y1, 0.5f, rhw, color}};
  device_->SetVertexShader(kColorVertexFormat);
  device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, strip, sizeof(ColorVertex));
}
