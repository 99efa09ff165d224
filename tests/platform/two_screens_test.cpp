// Adapters on virtual displays of two screens of different sizes: each is told apart by its name
// and size, and lists its own modes. Two kinds: Xvfb's separate X screens, which the window
// system names alike, and two outputs side by side on one desktop (Xorg's dummy driver), as a
// machine with two monitors has them. Each test starts SDL in its own process on its server.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/d3d8.h"
#include "platform/ref.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "support/x_server.h"

namespace {

struct ExpectedAdapter {
  const char* description;
  UINT width, height;  // of the output, one of its modes
};

std::vector<D3DDISPLAYMODE> Modes(IDirect3D8& direct3d, UINT adapter) {
  std::vector<D3DDISPLAYMODE> modes(direct3d.GetAdapterModeCount(adapter));
  for (UINT i = 0; i < modes.size(); ++i) {
    EXPECT_EQ(direct3d.EnumAdapterModes(adapter, i, &modes[i]), D3D_OK);
  }
  return modes;
}

bool HasSize(const std::vector<D3DDISPLAYMODE>& modes, UINT width, UINT height) {
  return std::any_of(modes.begin(), modes.end(), [&](const D3DDISPLAYMODE& mode) {
    return mode.Width == width && mode.Height == height;
  });
}

// The Direct3D object of SDL started on this display, for the rest of the process.
Ref<IDirect3D8> Direct3DOn(const std::string& display) {
  ::setenv("DISPLAY", display.c_str(), 1);
  ::unsetenv("WAYLAND_DISPLAY");
  return Ref<IDirect3D8>(Direct3DCreate8(220));
}

void ExpectAdapters(IDirect3D8& direct3d, const std::vector<ExpectedAdapter>& expected) {
  ASSERT_EQ(direct3d.GetAdapterCount(), expected.size());
  for (UINT adapter = 0; adapter < expected.size(); ++adapter) {
    SCOPED_TRACE(adapter);
    D3DADAPTER_IDENTIFIER8 identifier;
    ASSERT_EQ(direct3d.GetAdapterIdentifier(adapter, 0, &identifier), D3D_OK);
    EXPECT_STREQ(identifier.Description, expected[adapter].description);
    EXPECT_TRUE(
        HasSize(Modes(direct3d, adapter), expected[adapter].width, expected[adapter].height));
  }
}

TEST(TwoScreens, EachAdapterHasAName_ItsSizeAndItsOwnModes) {
  if (!HaveProgram("Xvfb") || !HaveProgram("xdpyinfo")) GTEST_SKIP() << "Xvfb or xdpyinfo missing";
  TempDir folder;
  // Xvfb with two screens, 1024 × 768 and 800 × 600.
  const auto server = XServer::Start(
      {"Xvfb", "-nolisten", "tcp", "-screen", "0", "1024x768x24", "-screen", "1", "800x600x24"},
      "number of screens:    2", folder.path() + "/errors");
  ASSERT_TRUE(server) << "no server of two screens could be started";
  Ref<IDirect3D8> direct3d = Direct3DOn(server->display());
  ASSERT_TRUE(direct3d);
  ExpectAdapters(*direct3d, {{"screen, 1024x768", 1024, 768}, {"screen, 800x600", 800, 600}});
  // A screen lists no mode larger than itself, its own size first.
  for (UINT adapter = 0; adapter < 2; ++adapter) {
    const UINT width = adapter == 0 ? 1024 : 800, height = adapter == 0 ? 768 : 600;
    const std::vector<D3DDISPLAYMODE> modes = Modes(*direct3d, adapter);
    ASSERT_FALSE(modes.empty());
    EXPECT_EQ(modes[0].Width, width);
    EXPECT_EQ(modes[0].Height, height);
    for (const D3DDISPLAYMODE& mode : modes) {
      EXPECT_LE(mode.Width, width);
      EXPECT_LE(mode.Height, height);
    }
  }
}

TEST(TwoScreens, SideBySideOutputsAreAdaptersWithTheirOwnNamesAndModes) {
  if (const std::string why = TwoOutputServer::WhyMissing(); !why.empty()) GTEST_SKIP() << why;
  TwoOutputServer server;
  ASSERT_FALSE(server.display().empty()) << "Xorg did not start:\n" << server.Errors();
  Ref<IDirect3D8> direct3d = Direct3DOn(server.display());
  ASSERT_TRUE(direct3d);
  ExpectAdapters(*direct3d, {{"DUMMY0, 1024x768", 1024, 768}, {"DUMMY1, 912x500", 912, 500}});
  // 912 × 500 is the second output's alone.
  EXPECT_FALSE(HasSize(Modes(*direct3d, 0), 912, 500));
}

}  // namespace
