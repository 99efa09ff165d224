// build/demo-player as a user meets it: the dialog, the show, its end, its messages.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "support/fixtures.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "support/test_files.h"
#include "support/x_server.h"
#include "support/x_windows.h"
#include "tools/common/archive_writer.h"
#include "tools/script_text/script_compiler.h"
#include "tools/script_text/texture_list_text.h"

namespace {

using namespace std::chrono_literals;

// Sets an environment variable (or removes it) while it lives.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
  ~ScopedEnvironment() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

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

  void WriteShow(const std::string& script, const std::vector<FileBlock>& files = {},
                 const std::string& textures = {}) {
    ArchiveWriter writer(true);
    writer.Add(StoredFile("demo.script", CompileScript(script, "show.txt")));
    if (!textures.empty()) {
      writer.Add(StoredFile("textures.script", CompileTextureList(textures, "textures.txt")));
    }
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
      {"an effect name holding escapes",
       [this] { WriteShow("0 effect \"\\x1b]0;owned\\x07\\x1b[2JX\" 0 1 0\n"); },
       "Unsupported effect \"\\x1b]0;owned\\x07\\x1b[2JX\""},
      {"damaged scene file",
       [this] {
         WriteShow("0 effect \"Scene\" 0 1 0 \"broken.scene\" 0.0 0.5 0.0\n",
                   {StoredFile("broken.scene", std::string_view("\x01\x02"))});
       },
       "Damaged data"},
      {"demo.dat a folder",
       [this] { std::filesystem::create_directory(folder.path() + "/demo.dat"); },
       "Cannot open file demo.dat"},
      {"solid archive",
       [this] {
         ArchiveWriter writer(false, 0x08);
         folder.Write("demo.dat", writer.Bytes());
       },
       "File demo.dat is corrupt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(folder.path() + "/demo.dat");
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

TEST_F(PlayerTest, EscapeEndsALongLoadAtOnce) {
  // A thousand pictures of a megapixel each: about forty seconds of loading bar here.
  std::string textures;
  for (int i = 0; i < 1000; ++i) textures += "big.bmp 0 0 0\n";
  WriteShow("0 show 1 1\n",
            {StoredFile("big.bmp", Bmp24(1024, 1024,
                                         [](int x, int y) {
                                           return static_cast<std::uint32_t>(x * 7 + y * 13);
                                         }))},
            textures);
  const auto run = Play([] {
    EXPECT_TRUE(PressIn("Choose Mode", "Return"));
    std::this_thread::sleep_for(1s);
    EXPECT_TRUE(PressIn("Main Window", "Escape"));
  });
  EXPECT_EQ(run.result.exitStatus, 0) << run.result.errors;
  EXPECT_EQ(run.result.errors.find("Error"), std::string::npos) << run.result.errors;
  EXPECT_LT(run.took, 20s);
}

// Without OpenGL on the display the dialog still comes, and after OK the window cannot be made:
// the box says why, and so does standard error.
TEST_F(PlayerTest, ADisplayWithoutGlxSaysWhy) {
  const auto server = XServer::Start(
      {"Xvfb", "-nolisten", "tcp", "-extension", "GLX", "-screen", "0", "1024x768x24"},
      "dimensions:    1024x768 pixels", folder.path() + "/errors");
  ASSERT_TRUE(server) << "Xvfb did not start";
  const ScopedEnvironment on("DISPLAY", server->display().c_str());
  WriteShow("0 show 1 1\n");
  const auto run = Play([] {
    EXPECT_TRUE(PressIn("Choose Mode", "Return"));
    EXPECT_TRUE(PressIn("Error", "Return"));
  });
  EXPECT_EQ(run.result.exitStatus, 0);
  EXPECT_NE(run.result.errors.find("Error: Unable to create window: GLX is not supported"),
            std::string::npos)
      << run.result.errors;
}

// With two screens side by side, the show covers the one chosen in the dialog, in the mode chosen
// (the second screen's own mode, which the first lacks), from that screen's top left.
TEST_F(PlayerTest, TheShowOpensOnTheScreenChosen) {
  if (const std::string why = TwoOutputServer::WhyMissing(); !why.empty()) GTEST_SKIP() << why;
  TwoOutputServer server;
  ASSERT_FALSE(server.display().empty()) << "Xorg did not start:\n" << server.Errors();
  const ScopedEnvironment on("DISPLAY", server.display().c_str());
  const ScopedEnvironment wayland("WAYLAND_DISPLAY", nullptr);
  const std::string settings = folder.path() + "/config/Vellmark/Demo Engine";
  std::filesystem::create_directories(settings);
  std::ofstream(settings + "/settings.ini") << "Last Adapter=1\nLast Mode=912x500 - 32bpp - 52Hz\n";
  WriteShow("10:00.000 show 1 1\n");
  WindowPlace place;
  const auto run = Play([&place] {
    EXPECT_TRUE(PressIn("Choose Mode", "Return"));
    const std::string window = WaitForWindow("Main Window");
    // The window system may take a moment to place it after the mode switch.
    for (int wait = 0; wait < 50 && !(place == WindowPlace{1024, 0, 912, 500}); ++wait) {
      std::this_thread::sleep_for(20ms);
      place = PlaceOf(window);
    }
    EXPECT_TRUE(PressIn("Main Window", "Escape"));
  });
  EXPECT_EQ(run.result.exitStatus, 0) << run.result.errors;
  EXPECT_EQ(place.x, 1024);
  EXPECT_EQ(place.y, 0);
  EXPECT_EQ(place.width, 912);
  EXPECT_EQ(place.height, 500);
}

// With no screen there is no box to show; the line on standard error keeps the system's text
// and adds what is really missing: here a display that cannot be reached (tests/faults has the
// display that is not named).
TEST_F(PlayerTest, ADisplayThatIsGoneIsSaidOnStandardError) {
  const std::string gone = ":65000";  // a number no X server here takes
  WriteShow("0 show 1 1\n");
  const ScopedEnvironment x("DISPLAY", gone.c_str());
  const ScopedEnvironment wayland("WAYLAND_DISPLAY", nullptr);
  const auto run = Play([] {});
  EXPECT_EQ(run.result.exitStatus, 0);
  EXPECT_NE(run.result.errors.find("Error: Error accessing DirectX 8 (the display " + gone +
                                   " cannot be reached or refused the connection)"),
            std::string::npos)
      << run.result.errors;
}

// What is no file (a folder, a pipe) is not opened as the archive, by the capture either: it
// says so and fails.
TEST_F(PlayerTest, CaptureRefusesADemoDatThatIsNoFile) {
  const std::string archive = folder.path() + "/demo.dat";
  const std::function<void()> makers[] = {
      [&] { std::filesystem::create_directory(archive); },
      [&] { ASSERT_EQ(::mkfifo(archive.c_str(), 0600), 0); },
  };
  for (const auto& make : makers) {
    std::filesystem::remove_all(archive);
    make();
    const auto run = RunProcess({"timeout", "60", BuiltProgram("demo-capture"), "--dir",
                                 folder.path(), "--at", "0", "--no-write"});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.errors.find("Error loading script: Cannot open file demo.dat"), std::string::npos)
        << run.errors;
  }
}

}  // namespace
