// build/demo-player as a user meets it: the dialog, the show, its end, its messages.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "support/fixtures.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "support/test_files.h"
#include "support/x_windows.h"
#include "tools/common/archive_writer.h"
#include "tools/script_text/script_compiler.h"

namespace {

using namespace std::chrono_literals;

struct PlayerRun {
  ProcessResult result;
  std::chrono::milliseconds took{};
};

class PlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string why = WhyNoWindows(); !why.empty()) GTEST_SKIP() << why;
    ::setenv("XDG_CONFIG_HOME", (folder.path() + "/config").c_str(), 1);
  }

  void WriteShow(const std::string& script, const std::vector<FileBlock>& files = {}) {
    ArchiveWriter writer(true);
    writer.Add(StoredFile("demo.script", CompileScript(script, "show.txt")));
    for (const auto& file : files) writer.Add(file);
    folder.Write("demo.dat", writer.Bytes());
  }

  // Runs the player in the show's folder; the answers run beside it.
  PlayerRun Play(const std::function<void()>& answers) {
    const WorkingDirectory inside(folder.path());
    std::thread user(answers);
    const auto start = std::chrono::steady_clock::now();
    // A watchdog ends a player that hangs.
    PlayerRun run{RunProcess({"timeout", "60", BuiltProgram("demo-player")}), {}};
    run.took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    user.join();
    return run;
  }

  std::string Settings() const {
    std::ifstream in(folder.path() + "/config/Vellmark/Demo Engine/settings.ini");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  TempDir folder;
};

TEST_F(PlayerTest, ShowRunsToItsEndAndTheChoiceIsKept) {
  // One command at 300 ms that does nothing visible; then nothing is left to play.
  WriteShow("300 show 1 1\n");
  auto run = Play([] { EXPECT_TRUE(PressIn("Choose Mode", "Return")); });
  EXPECT_EQ(run.result.exitStatus, 0) << run.result.errors;
  const std::string settings = Settings();
  EXPECT_NE(settings.find("Last Adapter=0\n"), std::string::npos) << settings;
  EXPECT_NE(settings.find("Last Mode="), std::string::npos) << settings;

  // The next run starts from the stored choice and keeps it.
  run = Play([] { EXPECT_TRUE(PressIn("Choose Mode", "Return")); });
  EXPECT_EQ(run.result.exitStatus, 0);
  EXPECT_EQ(Settings(), settings);
}

TEST_F(PlayerTest, CancelEndsWithoutWritingAnything) {
  WriteShow("0 show 1 1\n");
  const auto run = Play([] { EXPECT_TRUE(PressIn("Choose Mode", "Escape")); });
  EXPECT_EQ(run.result.exitStatus, 0);
  EXPECT_FALSE(std::filesystem::exists(folder.path() + "/config"));
}

TEST_F(PlayerTest, EscapeEndsALongShowAtOnce) {
  WriteShow("10:00.000 show 1 1\n");
  const auto run = Play([] {
    EXPECT_TRUE(PressIn("Choose Mode", "Return"));
    std::this_thread::sleep_for(1s);
    EXPECT_TRUE(PressIn("Main Window", "Escape"));
  });
  EXPECT_EQ(run.result.exitStatus, 0);
  EXPECT_LT(run.took, 30s);
}

TEST_F(PlayerTest, LoadFailuresShowTheirText) {
  struct Case {
    const char* what;
    std::function<void()> prepare;
    std::string message;
  };
  const Case cases[] = {
      {"no archive", [] {}, "Cannot open file demo.dat"},
      {"unknown effect", [this] { WriteShow("0 effect \"Nope\" 0 1 0\n"); },
       "Unsupported effect \"Nope\""},
      {"damaged scene file",
       [this] {
         WriteShow("0 effect \"Scene\" 0 1 0 \"broken.scene\" 0.0 0.5 0.0\n",
                   {StoredFile("broken.scene", std::string_view("\x01\x02"))});
       },
       "Damaged data"},
      {"solid archive",
       [this] {
         ArchiveWriter writer(false, 0x08);
         folder.Write("demo.dat", writer.Bytes());
       },
       "File demo.dat is corrupt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(folder.path() + "/demo.dat");
    c.prepare();
    const auto run = Play([] {
      EXPECT_TRUE(PressIn("Choose Mode", "Return"));
      EXPECT_TRUE(PressIn("Error loading script", "Return"));
    });
    EXPECT_EQ(run.result.exitStatus, 0);
    EXPECT_NE(run.result.errors.find("Error loading script: " + c.message), std::string::npos)
        << run.result.errors;
  }
}

}  // namespace
