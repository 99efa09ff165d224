/*
 * Drives the Direct3D 8 device through losing focus, being reset, presenting and being destroyed,
 * and checks the result codes along the way. Tests built on DeviceTest use its ready-made device,
 * while the later ones create a window and device themselves, because creation or destruction is
 * what they examine. Outside influences such as window focus, retrace sleeping and hardware vertex
 * processing failures are simulated through platform_testing hooks. Those hooks outlive a single
 * call, so the fixtures that use them put them back in TearDown. The usual path is to change a
 * hook, ask the device for its state, then Reset or Present and ask again.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <vector>

#include "device_fixture.h"
#include "platform/testing.h"

namespace {

class DeviceLossTest : public DeviceTest {
 protected:
  void TearDown() override {
    // Focus comes back before the base teardown, while window_ can still be passed to the hook. A
    // test may end unfocused, either by design as in WindowedDevicesAreNotLost or because an
    // ASSERT returned early.
    platform_testing::SetWindowFocus(window_.get(), true);
    DeviceTest::TearDown();
  }
};

// Walks the three states in order: OK, then DEVICELOST while focus is away, then DEVICENOTRESET
// once it is back. Only a successful Reset closes the circle; regaining focus alone does not.
TEST_F(DeviceLossTest, LostWithoutFocusThenNotResetUntilReset) {
  EXPECT_EQ(D3D_OK, device_->TestCooperativeLevel());
  platform_testing::SetWindowFocus(window_.get(), false);
  EXPECT_EQ(D3DERR_DEVICELOST, device_->TestCooperativeLevel());
  EXPECT_EQ(D3DERR_DEVICELOST, device_->Present(nullptr, nullptr, nullptr, nullptr));
  D3DPRESENT_PARAMETERS parameters = Parameters();
  EXPECT_EQ(D3DERR_DEVICELOST, device_->Reset(&parameters)) << "no reset while still lost";

  platform_testing::SetWindowFocus(window_.get(), true);
  EXPECT_EQ(D3DERR_DEVICENOTRESET, device_->TestCooperativeLevel());
  // Asked a second time because the query must not clear the state it reports.
  EXPECT_EQ(D3DERR_DEVICENOTRESET, device_->TestCooperativeLevel()) << "until Reset";
  ASSERT_EQ(D3D_OK, device_->Reset(&parameters));
  EXPECT_EQ(D3D_OK, device_->TestCooperativeLevel());
  EXPECT_EQ(D3D_OK, device_->Present(nullptr, nullptr, nullptr, nullptr));
}

TEST_F(DeviceLossTest, FocusEventsOfTheWindowSystemLoseAndRegainTheDevice) {
  // The window manager's events, as SDL delivers them to a full-screen window.
  auto deliver = [&](WindowEvent kind) {
    // Queues one event and then polls until nothing is left, keeping the last event seen. If none
    // arrived the optional stays empty, which compares unequal to any WindowEvent and fails the
    // expectation.
    platform_testing::QueueWindowEvent(kind, window_.get());
    std::optional<WindowEvent> seen;
    while (auto next = window_->Poll()) seen = next;
    return seen;
  };
  EXPECT_EQ(WindowEvent::FocusLost, deliver(WindowEvent::FocusLost));
  // SetWindowFocus is not called in this test body, so the change of state has to come from the
  // event that Poll handled.
  EXPECT_EQ(D3DERR_DEVICELOST, device_->TestCooperativeLevel());
  EXPECT_EQ(WindowEvent::FocusGained, deliver(WindowEvent::FocusGained));
  EXPECT_EQ(D3DERR_DEVICENOTRESET, device_->TestCooperativeLevel());
  D3DPRESENT_PARAMETERS parameters = Parameters();
  EXPECT_EQ(D3D_OK, device_->Reset(&parameters));
  EXPECT_EQ(WindowEvent::Close, deliver(WindowEvent::Close));
}

// Reset must refuse with INVALIDCALL until the caller has released both the render target texture
// and the depth surface, whereas the managed texture may stay alive throughout. The references are
// dropped one at a time to show that each blocks the reset by itself.
TEST_F(DeviceLossTest, ResetWaitsForEveryDefaultPoolResource) {
  Ref<IDirect3DTexture8> target;
  ASSERT_EQ(D3D_OK, device_->CreateTexture(32, 32, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8,
                                           D3DPOOL_DEFAULT, target.Receive()));
  Ref<IDirect3DSurface8> depth;
  ASSERT_EQ(D3D_OK, device_->CreateDepthStencilSurface(32, 32, D3DFMT_D24S8, D3DMULTISAMPLE_NONE,
                                                       depth.Receive()));
  Ref<IDirect3DTexture8> managed;
  ASSERT_EQ(D3D_OK, device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                           managed.Receive()));
  D3DLOCKED_RECT locked;
  ASSERT_EQ(D3D_OK, managed->LockRect(0, &locked, nullptr, 0));
  // Opaque green in A8R8G8B8, written to the first texel only. The next texel is left alone and is
  // expected to read 0 at the end.
  static_cast<std::uint32_t*>(locked.pBits)[0] = 0xFF00FF00;
  managed->UnlockRect(0);
  // Bound as the device's target and texture: bindings alone do not hold up a reset.
  Ref<IDirect3DSurface8> surface;
  target->GetSurfaceLevel(0, surface.Receive());
  device_->SetRenderTarget(surface.get(), depth.get());
  device_->SetTexture(0, target.get());
  // Drops the test's own reference to the level surface. From here target and depth are the only
  // default pool references the test holds, so releasing them decides the outcome.
  surface.Reset();

  platform_testing::SetWindowFocus(window_.get(), false);
  EXPECT_EQ(D3DERR_DEVICELOST, device_->TestCooperativeLevel());
  platform_testing::SetWindowFocus(window_.get(), true);
  D3DPRESENT_PARAMETERS parameters = Parameters();
  EXPECT_EQ(D3DERR_INVALIDCALL, device_->Reset(&parameters)) << "texture and depth alive";
  // The texture is still bound to stage 0 and its surface is still the render target, but the test
  // no longer owns it.
  target.Reset();
  EXPECT_EQ(D3DERR_INVALIDCALL, device_->Reset(&parameters)) << "depth surface alive";
  depth.Reset();
  ASSERT_EQ(D3D_OK, device_->Reset(&parameters));

  // The managed texture survived with its contents.
  device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  device_->SetRenderState(D3DRS_ZENABLE, FALSE);
  device_->SetTexture(0, managed.get());
  // Texture coordinates run only to 0.01, which is 0.04 of a texel in a texture 4 texels wide, so
  // the whole quad stays inside the first texel. White vertices leave that texel's colour
  // unchanged when the two are multiplied.
  const TexturedVertex quad[4] = {{0, 0, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                                  {64, 0, 0.5f, 1, 0xFFFFFFFF, 0.01f, 0},
                                  {0, 48, 0.5f, 1, 0xFFFFFFFF, 0, 0.01f},
                                  {64, 48, 0.5f, 1, 0xFFFFFFFF, 0.01f, 0.01f}};
  device_->SetVertexShader(kTexturedVertexFormat);
  device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(TexturedVertex));
  EXPECT_EQ(0xFF00FF00u, Pixel(10, 10));
  // A new lock sees them too, though only OpenGL kept them.
  ASSERT_EQ(D3D_OK, managed->LockRect(0, &locked, nullptr, D3DLOCK_READONLY));
  EXPECT_EQ(0xFF00FF00u, static_cast<const std::uint32_t*>(locked.pBits)[0]);
  EXPECT_EQ(0u, static_cast<const std::uint32_t*>(locked.pBits)[1]);
  managed->UnlockRect(0);
}

TEST_F(DeviceLossTest, WindowedDevicesAreNotLost) {
  // The fixture's full-screen device is released first, and the windowed one takes its place in
  // device_.
  device_.Reset();
  D3DPRESENT_PARAMETERS parameters = Parameters();
  parameters.Windowed = TRUE;
  ASSERT_EQ(D3D_OK, direct3d_->CreateDevice(0, D3DDEVTYPE_HAL, window_.get(),
                                            D3DCREATE_SOFTWARE_VERTEXPROCESSING, &parameters,
                                            device_.Receive()));
  platform_testing::SetWindowFocus(window_.get(), false);
  EXPECT_EQ(D3D_OK, device_->TestCooperativeLevel());
}

class PresentIntervalTest : public DeviceTest {
 protected:
  void TearDown() override {
    // Replaces the callback from WaitsOfPresents, which refers to a vector local to that call. No
    // Present may run between the helper's return and this line.
    platform_testing::SetRetraceSleep({});
    DeviceTest::TearDown();
  }

  // Resets the device with the given interval and refresh rate, presents three times and returns
  // the sleeps requested meanwhile. The callback records each duration instead of sleeping. It is
  // installed before Reset, so a wait made there would be counted too.
  std::vector<std::chrono::nanoseconds> WaitsOfPresents(UINT interval, UINT refreshRate) {
    std::vector<std::chrono::nanoseconds> waits;
    platform_testing::SetRetraceSleep(
        [&](std::chrono::nanoseconds wait) { waits.push_back(wait); });
    D3DPRESENT_PARAMETERS parameters = Parameters();
    parameters.FullScreen_PresentationInterval = interval;
    parameters.FullScreen_RefreshRateInHz = refreshRate;
    // EXPECT rather than ASSERT, since a fatal assertion needs a function returning void.
    EXPECT_EQ(D3D_OK, device_->Reset(&parameters));
    for (int i = 0; i < 3; ++i) device_->Present(nullptr, nullptr, nullptr, nullptr);
    return waits;
  }
};

TEST_F(PresentIntervalTest, IntervalOneWaitsForTheNextRetrace) {
  const auto waits = WaitsOfPresents(D3DPRESENT_INTERVAL_ONE, 50);
  // One wait for each of the three presents.
  ASSERT_EQ(3u, waits.size());
  for (auto wait : waits) {
    EXPECT_GT(wait.count(), 0);
    // 1 s / 50 = 20 ms. The wait may be shorter, because a present can fall anywhere within the
    // period.
    EXPECT_LE(wait, std::chrono::milliseconds(20)) << "at most one retrace period at 50 Hz";
  }
}

TEST_F(PresentIntervalTest, ImmediateDoesNotWait) {
  EXPECT_TRUE(WaitsOfPresents(D3DPRESENT_INTERVAL_IMMEDIATE, 50).empty());
}

class Direct3DTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = NativeWindow::Create({"platform test", 0, 32, 32, 0, WindowMode::Hidden});
    // A fatal failure in SetUp skips the test body, though TearDown still runs.
    ASSERT_TRUE(window_);
    direct3d_ = Ref<IDirect3D8>(Direct3DCreate8(220));
    ASSERT_TRUE(direct3d_);
  }
  void TearDown() override { platform_testing::FailHardwareVertexProcessing(false); }

  // Reports only the result of creation. The device is held by a local Ref and released on return,
  // so successive calls do not pile up devices on the one window.
  HRESULT Create(DWORD behaviour) {
    D3DPRESENT_PARAMETERS parameters;
    parameters.BackBufferWidth = parameters.BackBufferHeight = 32;
    parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
    parameters.EnableAutoDepthStencil = TRUE;
    parameters.AutoDepthStencilFormat = D3DFMT_D16;
    Ref<IDirect3DDevice8> device;
    return direct3d_->CreateDevice(0, D3DDEVTYPE_HAL, window_.get(), behaviour, &parameters,
                                   device.Receive());
  }

  std::unique_ptr<NativeWindow> window_;
  Ref<IDirect3D8> direct3d_;
};

TEST_F(Direct3DTest, AdaptersModesAndCaps) {
  ASSERT_GE(direct3d_->GetAdapterCount(), 1u);
  D3DADAPTER_IDENTIFIER8 identifier;
  ASSERT_EQ(D3D_OK, direct3d_->GetAdapterIdentifier(0, 0, &identifier));
  EXPECT_STRNE("", identifier.Description);
  ASSERT_GE(direct3d_->GetAdapterModeCount(0), 1u);
  D3DDISPLAYMODE mode;
  ASSERT_EQ(D3D_OK, direct3d_->EnumAdapterModes(0, 0, &mode));
  // The virtual display of the tests runs at 1024 × 768 in 24-bit colour.
  EXPECT_EQ(1024u, mode.Width);
  EXPECT_EQ(768u, mode.Height);
  EXPECT_EQ(D3DFMT_X8R8G8B8, mode.Format);
  // Modes are numbered from 0, so the count itself is the first index out of range.
  EXPECT_EQ(D3DERR_INVALIDCALL,
            direct3d_->EnumAdapterModes(0, direct3d_->GetAdapterModeCount(0), &mode));

  D3DCAPS8 caps;
  ASSERT_EQ(D3D_OK, direct3d_->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps));
  // Compared for equality, so an additional interval bit would fail as well as a missing one.
  EXPECT_EQ(D3DPRESENT_INTERVAL_ONE | D3DPRESENT_INTERVAL_IMMEDIATE, caps.PresentationIntervals);
  EXPECT_TRUE(caps.TextureCaps & D3DPTEXTURECAPS_POW2);
  EXPECT_GE(caps.MaxTextureWidth, 2048u);
}

TEST_F(Direct3DTest, DepthFormatsOfTheContext) {
  for (D3DFORMAT format : {D3DFMT_D24S8, D3DFMT_D24X8, D3DFMT_D16, D3DFMT_D32}) {
    EXPECT_EQ(D3D_OK, direct3d_->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8,
                                                        D3DFMT_X8R8G8B8, format));
  }
  for (D3DFORMAT format : {D3DFMT_D15S1, D3DFMT_D24X4S4, D3DFMT_D16_LOCKABLE}) {
    EXPECT_NE(D3D_OK, direct3d_->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8,
                                                        D3DFMT_X8R8G8B8, format));
  }
}

TEST_F(Direct3DTest, VertexProcessingBehaviours) {
  // Succeeds before the hook is set, which ties the failures below to the hook. Mixed processing
  // must fail with it, while software processing still works.
  EXPECT_EQ(D3D_OK, Create(D3DCREATE_HARDWARE_VERTEXPROCESSING));
  platform_testing::FailHardwareVertexProcessing(true);
  EXPECT_NE(D3D_OK, Create(D3DCREATE_HARDWARE_VERTEXPROCESSING));
  EXPECT_NE(D3D_OK, Create(D3DCREATE_MIXED_VERTEXPROCESSING));
  EXPECT_EQ(D3D_OK, Create(D3DCREATE_SOFTWARE_VERTEXPROCESSING));
}

TEST(WindowLifetime, AClosedWindowLeavesTheScreenWhileResourcesLive) {
  auto window = NativeWindow::Create({"closing", 0, 64, 64, 0, WindowMode::Windowed});
  ASSERT_TRUE(window);
  Ref<IDirect3D8> direct3d(Direct3DCreate8(220));
  D3DPRESENT_PARAMETERS parameters;
  parameters.BackBufferWidth = parameters.BackBufferHeight = 64;
  parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
  parameters.Windowed = TRUE;
  Ref<IDirect3DDevice8> device;
  ASSERT_EQ(D3D_OK, direct3d->CreateDevice(0, D3DDEVTYPE_HAL, window.get(),
                                           D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters,
                                           device.Receive()));
  Ref<IDirect3DTexture8> texture;
  ASSERT_EQ(D3D_OK,
            device->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, texture.Receive()));
  // The id is taken while the window exists, because window.get() is null after the reset below
  // and the state must still be looked up then.
  const std::uint32_t id = platform_testing::WindowSystemId(window.get());
  ASSERT_EQ(platform_testing::WindowSystemState::Shown, platform_testing::WindowSystemStateOf(id));
  // The order matters: device, then window, then texture. With the first two gone, the texture
  // alone keeps the hidden window in existence.
  device.Reset();
  window.reset();
  EXPECT_EQ(platform_testing::WindowSystemState::Hidden, platform_testing::WindowSystemStateOf(id))
      << "kept for the texture's context, off the screen";
  texture.Reset();
  EXPECT_EQ(platform_testing::WindowSystemState::Gone, platform_testing::WindowSystemStateOf(id))
      << "gone with the last resource";
}

TEST(FullScreenWindow, PresentsAndPollsEvents) {
  auto window = NativeWindow::Create({"full screen", 0, 1024, 768, 0, WindowMode::FullScreen});
  ASSERT_TRUE(window) << NativeWindow::Error();
  Ref<IDirect3D8> direct3d(Direct3DCreate8(220));
  D3DPRESENT_PARAMETERS parameters;
  parameters.BackBufferWidth = 1024;
  parameters.BackBufferHeight = 768;
  parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
  parameters.EnableAutoDepthStencil = TRUE;
  parameters.AutoDepthStencilFormat = D3DFMT_D24S8;
  parameters.FullScreen_PresentationInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
  Ref<IDirect3DDevice8> device;
  ASSERT_EQ(D3D_OK, direct3d->CreateDevice(0, D3DDEVTYPE_HAL, window.get(),
                                           D3DCREATE_HARDWARE_VERTEXPROCESSING, &parameters,
                                           device.Receive()));
  for (int frame = 0; frame < 3; ++frame) {
    // Empties the event queue before drawing each frame; Poll returns an empty optional when
    // nothing is waiting.
    while (auto event = window->Poll()) {
      EXPECT_NE(WindowEvent::Close, *event);
    }
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF204060, 1.0f, 0);
    EXPECT_EQ(D3D_OK, device->Present(nullptr, nullptr, nullptr, nullptr));
  }
  // Focus events handled by Poll can lose a full-screen device, so OK here also shows that the
  // polled events left it usable.
  EXPECT_EQ(D3D_OK, device->TestCooperativeLevel());
}

}  // namespace
