// Adapters on a virtual display of two screens of different sizes (Xvfb's screens, which the
// window system names alike): each is told apart by its name and size, and lists its own modes.
// Which screen the show's window opens on cannot be seen here: SDL opens every window on the
// connection's first X screen, and Xvfb has no second output of one screen to place it on.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/d3d8.h"
#include "platform/ref.h"
#include "support/process.h"

extern char** environ;

namespace {

// Xvfb with two screens, 1024 × 768 and 800 × 600, on a display number it picks itself.
class TwoScreenServer {
 public:
  TwoScreenServer() {
    int ready[2];
    if (::pipe(ready) != 0) return;
    const std::string fd = std::to_string(ready[1]);
    const char* argv[] = {"Xvfb", "-displayfd",  fd.c_str(), "-nolisten", "tcp",        "-screen",
                          "0",    "1024x768x24", "-screen",  "1",         "800x600x24", nullptr};
    if (::posix_spawnp(&pid_, "Xvfb", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
      pid_ = -1;
    }
    ::close(ready[1]);
    char number[16] = {};
    const ssize_t got = pid_ > 0 ? ::read(ready[0], number, sizeof number - 1) : -1;
    ::close(ready[0]);
    if (got > 0) display_ = ":" + std::string(number, static_cast<std::size_t>(got - 1));
  }
  ~TwoScreenServer() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// Whether the server at display has two screens: other servers come and go on this machine, and
// one may have taken the number between the choice and the connection.
bool HasTwoScreens(const std::string& display) {
  const ProcessResult info = RunProcess({"xdpyinfo", "-display", display});
  return info.exitStatus == 0 && info.output.find("number of screens:    2") != std::string::npos;
}

TEST(TwoScreens, EachAdapterHasAName_ItsSizeAndItsOwnModes) {
  if (!HaveProgram("Xvfb") || !HaveProgram("xdpyinfo")) GTEST_SKIP() << "Xvfb or xdpyinfo missing";
  std::unique_ptr<TwoScreenServer> server;
  for (int attempt = 0; attempt < 5 && !server; ++attempt) {
    server = std::make_unique<TwoScreenServer>();
    if (server->display().empty() || !HasTwoScreens(server->display())) server.reset();
  }
  ASSERT_TRUE(server) << "no server of two screens could be started";
  // This test's process starts SDL here, on the two screens.
  ::setenv("DISPLAY", server->display().c_str(), 1);
  ::unsetenv("WAYLAND_DISPLAY");
  Ref<IDirect3D8> direct3d(Direct3DCreate8(220));
  ASSERT_TRUE(direct3d);
  ASSERT_EQ(direct3d->GetAdapterCount(), 2u);
  const struct {
    const char* description;
    UINT width, height;
  } expected[] = {{"screen, 1024x768", 1024, 768}, {"screen, 800x600", 800, 600}};
  for (UINT adapter = 0; adapter < 2; ++adapter) {
    SCOPED_TRACE(adapter);
    D3DADAPTER_IDENTIFIER8 identifier;
    ASSERT_EQ(direct3d->GetAdapterIdentifier(adapter, 0, &identifier), D3D_OK);
    EXPECT_STREQ(identifier.Description, expected[adapter].description);
    ASSERT_GE(direct3d->GetAdapterModeCount(adapter), 1u);
    for (UINT i = 0; i < direct3d->GetAdapterModeCount(adapter); ++i) {
      D3DDISPLAYMODE mode;
      ASSERT_EQ(direct3d->EnumAdapterModes(adapter, i, &mode), D3D_OK);
      EXPECT_LE(mode.Width, expected[adapter].width);
      EXPECT_LE(mode.Height, expected[adapter].height);
    }
    D3DDISPLAYMODE first;
    direct3d->EnumAdapterModes(adapter, 0, &first);
    EXPECT_EQ(first.Width, expected[adapter].width);
    EXPECT_EQ(first.Height, expected[adapter].height);
  }
}

}  // namespace
