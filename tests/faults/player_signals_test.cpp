// The player ended by SIGINT, SIGTERM and SIGHUP at each stage a user meets: the dialog, the
// message box of a failed load and the show itself. Each ends within seconds with status 0, as
// Esc does, and leaves no window (nor the process that would hold it) behind.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "support/process.h"
#include "support/temp_dir.h"
#include "support/test_files.h"
#include "support/x_windows.h"
#include "tools/common/archive_writer.h"
#include "tools/script_text/script_compiler.h"

namespace {

using namespace std::chrono_literals;

const std::string kShow = std::string(DEMO_BINARY_DIR) + "/show";

enum class Stage { kDialog, kErrorBox, kShow };

// The window the user sees at the stage, once the dialog has been answered where it must be.
std::string WindowAt(Stage stage) {
  if (stage == Stage::kDialog) return WaitForWindow("Choose Mode");
  if (!PressIn("Choose Mode", "Return")) return {};
  if (stage == Stage::kErrorBox) return WaitForWindow("Error loading script");
  const std::string window = WaitForWindow("Main Window");
  std::this_thread::sleep_for(1s);  // into the show
  return window;
}

TEST(PlayerSignals, EachSignalEndsThePlayerAtEachStage) {
  if (const std::string why = WhyNoWindows(); !why.empty()) GTEST_SKIP() << why;
  const struct {
    const char* name;
    Stage stage;
  } stages[] = {{"the dialog", Stage::kDialog},
                {"the error box", Stage::kErrorBox},
                {"the show", Stage::kShow}};
  for (const auto& [name, stage] : stages) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
      SCOPED_TRACE(std::string(name) + ", signal " + std::to_string(signal));
      const TempDir folder;
      if (stage == Stage::kErrorBox) {
        ArchiveWriter writer(false);
        writer.Add(StoredFile("demo.script", CompileScript("0 effect \"Nothing\" 0 0 0\n", "t")));
        folder.Write("demo.dat", writer.Bytes());
      } else {
        std::filesystem::copy(kShow + "/demo.dat", folder.path() + "/demo.dat");
      }
      std::atomic<bool> sent = false;
      std::chrono::steady_clock::time_point sentAt;
      std::thread user([&, stage = stage, signal = signal] {
        const std::string window = WindowAt(stage);
        const int player = window.empty() ? -1 : WindowProcess(window);
        EXPECT_GT(player, 0) << "no window of the player's";
        if (player <= 0) return;
        sentAt = std::chrono::steady_clock::now();
        ::kill(player, signal);
        sent = true;
      });
      const WorkingDirectory inside(folder.path());
      const ProcessResult run =
          RunProcess({"timeout", "--kill-after=5", "60", "env", "SDL_AUDIODRIVER=dummy",
                      "XDG_CONFIG_HOME=" + folder.path() + "/config", BuiltProgram("demo-player")});
      const auto endedAt = std::chrono::steady_clock::now();
      user.join();
      ASSERT_TRUE(sent);
      EXPECT_EQ(run.exitStatus, 0) << run.errors;
      EXPECT_LT(endedAt - sentAt, 5s);
      for (const char* title : {"Choose Mode", "Error loading script", "Main Window"}) {
        EXPECT_EQ(FindWindow(title), "") << title << " is still up";
      }
    }
  }
}

}  // namespace
