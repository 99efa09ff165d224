/*
 * Checks which depth format and presentation interval a Display chooses, then opens devices off
 * screen and full screen. The two choosing functions are called without a Display object, on a
 * scripted adapter and on a capability record, so their cases need no device. The other tests go
 * through a Display's whole life. Message boxes, the vertex processing switch and the environment
 * belong to the process rather than to one Display, so each is set before the call that depends on
 * it.
 */
#include "stage/display.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/d3d8.h"
#include "platform/system/message_box.h"
#include "platform/testing.h"
#include "support/x_server.h"
#include "support/x_windows.h"

namespace {

// Depth formats of our choosing: the real adapter takes them all.
class DepthFormats : public IDirect3D8 {
 public:
  explicit DepthFormats(std::vector<D3DFORMAT> formats) : formats_(std::move(formats)) {}
  UINT GetAdapterCount() override { return 1; }
  HRESULT GetAdapterIdentifier(UINT, DWORD, D3DADAPTER_IDENTIFIER8*) override { return E_FAIL; }
  UINT GetAdapterModeCount(UINT) override { return 0; }
  HRESULT EnumAdapterModes(UINT, UINT, D3DDISPLAYMODE*) override { return E_FAIL; }
  HRESULT GetDeviceCaps(UINT, D3DDEVTYPE, D3DCAPS8*) override { return E_FAIL; }
  // Answers from the list given to the constructor. The two expectations also check that the one
  // format passed to ChooseDepthFormat arrives as both the adapter's and the render target's
  // format.
  HRESULT CheckDepthStencilMatch(UINT, D3DDEVTYPE, D3DFORMAT adapter, D3DFORMAT target,
                                 D3DFORMAT depth) override {
    EXPECT_EQ(adapter, D3DFMT_R5G6B5);
    EXPECT_EQ(target, D3DFMT_R5G6B5);
    return std::find(formats_.begin(), formats_.end(), depth) != formats_.end()
               ? D3D_OK
               : D3DERR_NOTAVAILABLE;
  }
  // Choosing a depth format only asks questions of the adapter, so creating a device can simply
  // fail here.
  HRESULT CreateDevice(UINT, D3DDEVTYPE, HWND, DWORD, D3DPRESENT_PARAMETERS*,
                       IDirect3DDevice8**) override {
    return E_FAIL;
  }

 private:
  std::vector<D3DFORMAT> formats_;
};

TEST(Display, DepthFormatPrefersStencil) {
  // The case with no usable format reports by message, and a box would hold up an unattended run.
  ShowMessageBoxes(false);
  // The fake only looks for membership, so the order within a list carries no preference. D24X8
  // stands before D24S8 and still loses to it, which shows that the choice comes from the
  // display's own ranking.
  const std::pair<std::vector<D3DFORMAT>, D3DFORMAT> cases[] = {
      {{D3DFMT_D16}, D3DFMT_D16},
      {{D3DFMT_D24X8, D3DFMT_D24S8}, D3DFMT_D24S8},
      {{D3DFMT_D32, D3DFMT_D16_LOCKABLE}, D3DFMT_D32},
      {{}, D3DFMT_D16},  // none: D16 after a message
  };
  for (const auto& [formats, expected] : cases) {
    DepthFormats direct3d(formats);
    EXPECT_EQ(Display::ChooseDepthFormat(direct3d, 0, D3DFMT_R5G6B5, nullptr), expected);
  }
}

TEST(Display, PresentationInterval) {
  // Each first value is a set of flags. ONE wins over IMMEDIATE, the shorter wait wins when only
  // TWO and FOUR are offered, and an adapter that reports no flag at all gets IMMEDIATE.
  const std::pair<DWORD, UINT> cases[] = {
      {D3DPRESENT_INTERVAL_ONE | D3DPRESENT_INTERVAL_IMMEDIATE, D3DPRESENT_INTERVAL_ONE},
      {D3DPRESENT_INTERVAL_TWO | D3DPRESENT_INTERVAL_FOUR, D3DPRESENT_INTERVAL_TWO},
      {D3DPRESENT_INTERVAL_IMMEDIATE, D3DPRESENT_INTERVAL_IMMEDIATE},
      {0, D3DPRESENT_INTERVAL_IMMEDIATE},
  };
  for (const auto& [intervals, expected] : cases) {
    D3DCAPS8 caps;
    caps.PresentationIntervals = intervals;
    EXPECT_EQ(Display::ChoosePresentationInterval(caps), expected);
  }
}

TEST(Display, OffScreenDeviceAndShutdown) {
  Display display;
  ASSERT_TRUE(display.direct3d());
  // A reset with nothing to reset counts as success, so callers need not ask for a device first.
  EXPECT_TRUE(display.Reset());  // no device yet
  ASSERT_TRUE(display.InitOffScreen(320, 240));
  EXPECT_TRUE(display.device());
  EXPECT_FALSE(display.softwareVertexProcessing());
  EXPECT_EQ(display.presentParameters().BackBufferWidth, 320u);
  EXPECT_EQ(display.presentParameters().AutoDepthStencilFormat, D3DFMT_D24S8);
  EXPECT_EQ(display.presentParameters().FullScreen_PresentationInterval,
            D3DPRESENT_INTERVAL_IMMEDIATE)
      << "nothing of an off-screen device is shown, so it waits for no retrace";
  EXPECT_TRUE(display.Reset());
  // Shutdown may be repeated: the second call finds everything already released, and the device,
  // window and Direct3D object all stay null.
  display.Shutdown();
  display.Shutdown();
  EXPECT_FALSE(display.device());
  EXPECT_FALSE(display.window());
  EXPECT_FALSE(display.direct3d());
}

TEST(Display, SoftwareVertexProcessingOnTheThirdAttempt) {
  // Must be on before InitOffScreen, which creates the device. It is turned off again at the end
  // so that later tests in this process get hardware processing.
  platform_testing::FailHardwareVertexProcessing(true);
  Display display;
  ASSERT_TRUE(display.InitOffScreen(64, 48));
  EXPECT_TRUE(display.softwareVertexProcessing());
  platform_testing::FailHardwareVertexProcessing(false);
}

// The show opens on the screen the dialog chose, at that screen's top left and in the mode chosen,
// also where the mode is not the screen's of the moment.
TEST(Display, FullScreenOnTheChosenOutput) {
  if (const std::string why = TwoOutputServer::WhyMissing(); !why.empty()) GTEST_SKIP() << why;
  TwoOutputServer server;
  ASSERT_FALSE(server.display().empty()) << "Xorg did not start:\n" << server.Errors();
  // This test's process starts SDL here, on the two outputs: 1024 × 768, and 912 × 500 at its
  // right.
  ::setenv("DISPLAY", server.display().c_str(), 1);
  ::unsetenv("WAYLAND_DISPLAY");
  // Asked only after DISPLAY names the test server and WAYLAND_DISPLAY is gone, since SDL picks
  // its video system when it starts.
  if (const std::string why = WhyNoWindows(); !why.empty()) GTEST_SKIP() << why;
  ShowMessageBoxes(false);
  // The second output begins where the first ends, so its windows belong at x = 1024. Its 912 ×
  // 500 case keeps the current mode, while 800 × 600 and 640 × 480 each need a mode switch.
  const struct {
    UINT adapter, width, height;
    WindowPlace place;
  } cases[] = {
      {0, 800, 600, {0, 0, 800, 600}},
      {1, 912, 500, {1024, 0, 912, 500}},
      {1, 640, 480, {1024, 0, 640, 480}},
  };
  for (const auto& [adapter, width, height, place] : cases) {
    SCOPED_TRACE(testing::Message() << "adapter " << adapter << ", " << width << "x" << height);
    Display display;
    ASSERT_TRUE(display.Init({adapter, {width, height, 0, D3DFMT_X8R8G8B8}, {}}));
    const std::string window = WaitForWindow("Main Window");
    ASSERT_FALSE(window.empty());
    // The window system may take a moment to place it after the mode switch.
    WindowPlace seen = PlaceOf(window);
    // Polls for at most 50 × 20 ms, about a second, and stops as soon as the place matches. The
    // fields are compared separately afterwards, so a failure tells which one is off.
    for (int wait = 0; wait < 50 && !(seen == place); ++wait) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      seen = PlaceOf(window);
    }
    EXPECT_EQ(seen.x, place.x);
    EXPECT_EQ(seen.y, place.y);
    EXPECT_EQ(seen.width, place.width);
    EXPECT_EQ(seen.height, place.height);
  }
}

}  // namespace
