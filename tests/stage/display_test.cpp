#include "stage/display.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/d3d8.h"
#include "platform/system/message_box.h"
#include "platform/testing.h"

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
  HRESULT CheckDepthStencilMatch(UINT, D3DDEVTYPE, D3DFORMAT adapter, D3DFORMAT target,
                                 D3DFORMAT depth) override {
    EXPECT_EQ(adapter, D3DFMT_R5G6B5);
    EXPECT_EQ(target, D3DFMT_R5G6B5);
    return std::find(formats_.begin(), formats_.end(), depth) != formats_.end()
               ? D3D_OK
               : D3DERR_NOTAVAILABLE;
  }
  HRESULT CreateDevice(UINT, D3DDEVTYPE, HWND, DWORD, D3DPRESENT_PARAMETERS*,
                       IDirect3DDevice8**) override {
    return E_FAIL;
  }

 private:
  std::vector<D3DFORMAT> formats_;
};

TEST(Display, DepthFormatPrefersStencil) {
  ShowMessageBoxes(false);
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
  display.Shutdown();
  display.Shutdown();
  EXPECT_FALSE(display.device());
  EXPECT_FALSE(display.window());
  EXPECT_FALSE(display.direct3d());
}

TEST(Display, SoftwareVertexProcessingOnTheThirdAttempt) {
  platform_testing::FailHardwareVertexProcessing(true);
  Display display;
  ASSERT_TRUE(display.InitOffScreen(64, 48));
  EXPECT_TRUE(display.softwareVertexProcessing());
  platform_testing::FailHardwareVertexProcessing(false);
}

}  // namespace
