// The real programs on damaged and missing input and on a machine without parts: each run ends
// with the program's own message or plays the show silently, never with a crash or a hang.
// demo-capture reaches the loading code without the dialog; demo-player is run where the player
// itself meets the fault (settings, display, sound).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <regex>
#include <thread>

#include "archive/archive.h"
#include "archive/scramble.h"
#include "support/process.h"
#include "support/show_folder.h"
#include "support/temp_dir.h"
#include "support/test_files.h"
#include "support/x_windows.h"
#include "tools/common/archive_writer.h"
#include "tools/common/file_io.h"

namespace {

using namespace std::chrono_literals;

const std::string kShow = std::string(DEMO_BINARY_DIR) + "/show";
// Far above what a run takes (a few seconds); only a hang reaches it.
constexpr int kWatchdogSeconds = 60;

// Every text the loaders raise, as the message box shows it after its caption.
const std::regex kLoadFailure(
    "Error loading script: (Cannot open file demo\\.dat|File demo\\.dat is corrupt|Damaged data|"
    "Unsupported effect \".*\"|Object number -?[0-9]+ has unsupported type \\[ -?[0-9]+, "
    "-?[0-9]+ \\]|Unable to create font|Error creating (vertex|index) buffer)\n");

const std::string kNeverReached =
    "demo-capture: the show has ended by 70000 ms; nothing was written for --at 70000\n";

// Runs a program under the watchdog with changes to the environment ("NAME=value" sets, "-NAME"
// removes).
ProcessResult RunWatched(const std::vector<std::string>& environment,
                         const std::vector<std::string>& program) {
  std::vector<std::string> argv = {"timeout", "--kill-after=5", std::to_string(kWatchdogSeconds),
                                   "env"};
  // env takes its removals before its settings.
  for (const auto& change : environment) {
    if (change.starts_with("-")) argv.insert(argv.end(), {"-u", change.substr(1)});
  }
  for (const auto& change : environment) {
    if (!change.starts_with("-")) argv.push_back(change);
  }
  argv.insert(argv.end(), program.begin(), program.end());
  return RunProcess(argv);
}

// Why a run must fail whatever it printed: empty when it ended on its own.
std::string Misbehaviour(const ProcessResult& run) {
  if (run.exitStatus == 124) return "hung: killed by the watchdog";
  if (run.exitStatus < 0 || run.exitStatus >= 128) return "crashed";
  if (run.errors.find("Sanitizer") != std::string::npos) return "sanitizer report";
  return {};
}

// A system message of the player's on standard error ("Error: ...", "Error loading script: ...").
bool ShowsSystemMessage(const ProcessResult& run) {
  return run.errors.find("Error: ") != std::string::npos ||
         run.errors.find("Error loading script: ") != std::string::npos;
}

// Standard error without the archive's warnings of damaged entries, which the show loads as
// they are.
std::string WithoutDamagedEntryWarnings(const std::string& errors) {
  static const std::regex kWarning("demo\\.dat: [^\n]*\n");
  return std::regex_replace(errors, kWarning, "");
}

// A whole show of demo-capture at one frame a second of show time, writing only the picture at
// 70 s, in the last fade of the bundled show.
ProcessResult CaptureShow(const std::string& folder, const std::string& out) {
  return RunWatched({}, {BuiltProgram("demo-capture"), "--dir", folder, "--size", "64x36", "--fps",
                         "1", "--at", "70000", "--out", out});
}

// ---- Damaged archives ----------------------------------------------------------------------

struct Damage {
  std::string what;
  std::vector<std::uint8_t> bytes;
};

// Where the bundled archive's blocks lie: headers (marker, main and file headers) and data.
struct Layout {
  std::vector<std::pair<std::uint32_t, std::uint32_t>> headers, data;  // [begin, end)
};

Layout LayoutOf(const std::vector<std::uint8_t>& bytes) {
  const auto archive = Archive::Open(kShow + "/demo.dat");
  EXPECT_TRUE(archive->scrambled());
  const auto plain = [&](std::size_t at) { return scramble::Descramble(bytes.at(at)); };
  const std::uint32_t mainEnd = archive_format::kMarkerSize + (plain(12) | plain(13) << 8);
  Layout layout;
  layout.headers = {{0, archive_format::kMarkerSize}, {archive_format::kMarkerSize, mainEnd}};
  std::vector<ArchiveEntry> entries;
  for (const auto& [name, entry] : archive->directory()) entries.push_back(entry);
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.offset < b.offset; });
  std::uint32_t headerStart = mainEnd;
  for (const auto& entry : entries) {
    layout.headers.emplace_back(headerStart, entry.offset);
    layout.data.emplace_back(entry.offset, entry.offset + entry.packedSize);
    headerStart = entry.offset + entry.packedSize;
  }
  return layout;
}

// Truncations at every block boundary and at a sample of other bytes, and single bit flips in
// headers and in packed data, all from one seed so that a failure can be run again.
std::vector<Damage> DamagedArchives(const std::vector<std::uint8_t>& bytes, unsigned seed) {
  const Layout layout = LayoutOf(bytes);
  std::mt19937 random(seed);
  const auto within = [&](std::pair<std::uint32_t, std::uint32_t> span) {
    return std::uniform_int_distribution<std::uint32_t>(span.first, span.second - 1)(random);
  };
  const auto pick = [&](const auto& spans) {
    return spans[std::uniform_int_distribution<std::size_t>(0, spans.size() - 1)(random)];
  };
  std::vector<Damage> damages;
  const auto truncate = [&](std::uint32_t size, const char* kind) {
    damages.push_back({std::string(kind) + " truncation at byte " + std::to_string(size),
                       {bytes.begin(), bytes.begin() + size}});
  };
  for (const auto& spans : {layout.headers, layout.data}) {
    for (const auto& [begin, end] : spans) truncate(begin, "block boundary");
  }
  for (int i = 0; i < 24; ++i)
    truncate(within({1, static_cast<std::uint32_t>(bytes.size())}), "sampled");
  const auto flip = [&](const auto& spans, const char* kind) {
    const std::uint32_t at = within(pick(spans));
    const int bit = std::uniform_int_distribution<int>(0, 7)(random);
    Damage damage{std::string("bit ") + std::to_string(bit) + " flipped in the " + kind +
                      " at byte " + std::to_string(at),
                  bytes};
    damage.bytes[at] ^= static_cast<std::uint8_t>(1u << bit);
    damages.push_back(std::move(damage));
  };
  for (int i = 0; i < 24; ++i) flip(layout.headers, "headers");
  for (int i = 0; i < 24; ++i) flip(layout.data, "packed data");
  return damages;
}

struct DamagedRun {
  ProcessResult result;
  bool played = false;
};

// Runs the capture on each damaged archive, two at a time: the runs spend most of their time
// in the software renderer and in waits for the retrace.
std::vector<DamagedRun> CaptureEach(const std::vector<Damage>& damages) {
  std::vector<DamagedRun> runs(damages.size());
  std::atomic<std::size_t> next = 0;
  const auto worker = [&] {
    for (std::size_t i = next++; i < damages.size(); i = next++) {
      const TempDir folder;
      folder.Write("demo.dat", damages[i].bytes);
      runs[i].result = CaptureShow(folder.path(), folder.path() + "/out");
      runs[i].played = std::filesystem::exists(folder.path() + "/out/frame_0070000.png");
    }
  };
  std::vector<std::thread> workers;
  for (int i = 0; i < 2; ++i) workers.emplace_back(worker);
  for (auto& thread : workers) thread.join();
  return runs;
}

TEST(DamagedArchiveTest, EveryRunEndsWithALoadMessageOrPlays) {
  const std::vector<std::uint8_t> bytes = ReadWholeFile(kShow + "/demo.dat");
  const unsigned seed = 20261218;
  const auto damages = DamagedArchives(bytes, seed);
  const auto runs = CaptureEach(damages);
  std::map<std::string, int> outcomes;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(damages[i].what + " (seed " + std::to_string(seed) + ")");
    const ProcessResult& run = runs[i].result;
    ASSERT_EQ(Misbehaviour(run), "") << run.errors;
    const std::string messages = WithoutDamagedEntryWarnings(run.errors);
    // A show cut short (its timeline lost) never reaches 70 s, and the capture says so.
    if (run.exitStatus == 1 && messages == kNeverReached) {
      ++outcomes["ended early, reported"];
      continue;
    }
    if (run.exitStatus == 0) {
      // Damage that the loaders do not notice leaves a show that plays silently: to its end, or
      // shorter when the timeline itself was lost.
      EXPECT_EQ(messages, "");
      ++outcomes[runs[i].played ? "played to the end" : "ended early without a message"];
    } else {
      EXPECT_EQ(run.exitStatus, 1);
      EXPECT_TRUE(std::regex_match(messages, kLoadFailure)) << run.errors;
      ++outcomes[std::regex_replace(messages.substr(0, messages.size() - 1), std::regex("-?[0-9]+"),
                                    "N")];
    }
  }
  std::cout << damages.size() << " damaged archives:\n";
  for (const auto& [outcome, count] : outcomes)
    std::cout << "  " << count << " " << outcome << "\n";
}

// ---- Missing files -------------------------------------------------------------------------

// The bundled show again, stored, without the named file.
std::vector<std::uint8_t> ShowWithout(const std::string& missing) {
  const auto archive = Archive::Open(kShow + "/demo.dat");
  ArchiveWriter writer(true);
  for (const auto& [name, entry] : archive->directory()) {
    if (name == missing) continue;
    ByteBuffer file;
    EXPECT_TRUE(archive->Load(name, file));
    writer.Add(StoredFile(name, file));
  }
  return writer.Bytes();
}

TEST(MissingFileTest, WithoutTheTimelineTheShowEndsAtOnceWithoutAMessage) {
  const TempDir folder;
  folder.Write("demo.dat", ShowWithout("demo.script"));
  const ProcessResult run = CaptureShow(folder.path(), folder.path() + "/out");
  ASSERT_EQ(Misbehaviour(run), "") << run.errors;
  // One empty frame, then the end, with no load message; the capture only says that the time
  // it was asked for never came.
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_EQ(run.errors, kNeverReached);
  EXPECT_TRUE(std::filesystem::is_empty(folder.path() + "/out"));
}

// ---- The player on a machine without parts -------------------------------------------------

class PlayerFaultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string why = WhyNoWindows(); !why.empty()) GTEST_SKIP() << why;
    std::filesystem::copy(kShow + "/demo.dat", folder.path() + "/demo.dat");
    std::filesystem::copy(kShow + "/theme.ogg", folder.path() + "/theme.ogg");
  }

  // Runs the player in the show's folder with the settings under config; the user answers the
  // dialog and ends the show with Esc two seconds in.
  ProcessResult PlayAndQuit(const std::vector<std::string>& environment,
                            const std::string& config) {
    const WorkingDirectory inside(folder.path());
    std::thread user([] {
      EXPECT_TRUE(PressIn("Choose Mode", "Return"));
      std::this_thread::sleep_for(2s);
      EXPECT_TRUE(PressIn("Main Window", "Escape")) << "the show runs";
    });
    std::vector<std::string> changes = {"XDG_CONFIG_HOME=" + config};
    changes.insert(changes.end(), environment.begin(), environment.end());
    ProcessResult run = RunWatched(changes, {BuiltProgram("demo-player")});
    user.join();
    return run;
  }

  void ExpectSilentShow(const ProcessResult& run) {
    ASSERT_EQ(Misbehaviour(run), "") << run.errors;
    EXPECT_EQ(run.exitStatus, 0);
    EXPECT_FALSE(ShowsSystemMessage(run)) << run.errors;
    // Nor the sound library's complaints of a machine without a sound card.
    EXPECT_EQ(run.errors.find("ALSA lib"), std::string::npos) << run.errors;
  }

  TempDir folder;
};

TEST_F(PlayerFaultTest, WithoutSoundOrMusicTheShowRunsSilent) {
  struct Case {
    const char* what;
    std::vector<std::string> environment;
    bool music;
  };
  const Case cases[] = {
      {"the dummy sound driver", {"SDL_AUDIODRIVER=dummy"}, true},
      {"a sound driver that does not exist", {"SDL_AUDIODRIVER=no-such-driver"}, true},
      {"the sound drivers SDL finds", {"-SDL_AUDIODRIVER"}, true},
      {"no music file", {"SDL_AUDIODRIVER=dummy"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.music) std::filesystem::remove(folder.path() + "/theme.ogg");
    ExpectSilentShow(PlayAndQuit(c.environment, folder.path() + "/config"));
  }
}

TEST_F(PlayerFaultTest, UnwritableSettingsLeaveTheChoiceUnstored) {
  // A folder cannot be made under a regular file, whoever runs the test.
  const std::string blocked = folder.path() + "/blocked";
  std::ofstream(blocked) << "a file, not a folder\n";
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    ExpectSilentShow(PlayAndQuit({"SDL_AUDIODRIVER=dummy"}, blocked + "/config"));
  }
  EXPECT_TRUE(std::filesystem::is_regular_file(blocked));
}

TEST(NoDisplayTest, ThePlayerSaysSoOnStandardError) {
  const TempDir folder;
  std::filesystem::copy(kShow + "/demo.dat", folder.path() + "/demo.dat");
  const WorkingDirectory inside(folder.path());
  const ProcessResult run = RunWatched({"-DISPLAY", "-WAYLAND_DISPLAY", "SDL_AUDIODRIVER=dummy"},
                                       {BuiltProgram("demo-player")});
  ASSERT_EQ(Misbehaviour(run), "") << run.errors;
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_NE(run.errors.find("Error: Error accessing DirectX 8 (no display named: DISPLAY and "
                            "WAYLAND_DISPLAY are not set)\n"),
            std::string::npos)
      << run.errors;
}

// The preview refuses to play unseen: without a screen it says why, in one line of its own
// (none of the window system's retries), and ends with status 1.
TEST(NoDisplayTest, ThePreviewRefusesAndSaysWhy) {
  const TempDir folder;
  WriteShowText(folder.path(), "timeline.txt", "0 effect \"Fade\" 0 0 0 0 0 1000\n");
  const struct {
    std::vector<std::string> environment;
    std::string reason;
  } cases[] = {
      {{"-DISPLAY", "-WAYLAND_DISPLAY"},
       "no display named: DISPLAY and WAYLAND_DISPLAY are not set"},
      {{"-DISPLAY", "WAYLAND_DISPLAY=wayland-demo-test", "-XDG_RUNTIME_DIR"},
       "the display wayland-demo-test cannot be reached or refused the connection"},
      {{"DISPLAY=:65001", "-WAYLAND_DISPLAY"},
       "the display :65001 cannot be reached or refused the connection"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    std::vector<std::string> environment = c.environment;
    environment.push_back("SDL_AUDIODRIVER=dummy");
    const ProcessResult run =
        RunWatched(environment, {BuiltProgram("demo-preview"), folder.path()});
    ASSERT_EQ(Misbehaviour(run), "") << run.errors;
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.errors, "demo-preview: no screen to show the preview on: " + c.reason + "\n");
  }
}

}  // namespace
