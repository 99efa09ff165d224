// build/demo-preview as an author meets it: the show at --from, edits shown as they are saved, a
// broken edit that keeps the last good picture, Esc; and its seek against demo-capture's.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "support/png_pixels.h"
#include "support/process.h"
#include "support/show_folder.h"
#include "support/temp_dir.h"
#include "support/x_windows.h"
#include "tools/capture/frame_writer.h"
#include "tools/common/file_io.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr const char* kRedThenGreen =
    "0     effect  \"Image\" 0 1 0 \"pictures/red.bmp\" 2000\n"
    "2000  effect  \"Image\" 2000 1 0 \"pictures/green.bmp\" 2000\n";

// The preview running in a thread of its own while the test presses its keys.
class RunningPreview {
 public:
  // With errorsFile, standard error goes to that file as it is written, for WaitToBeTold.
  RunningPreview(const std::string& folder, const std::vector<std::string>& options,
                 std::string snapshots, std::string errorsFile = {})
      : snapshots_(std::move(snapshots)), errorsFile_(std::move(errorsFile)) {
    std::vector<std::string> command{"timeout", "60",          BuiltProgram("demo-preview"),
                                     folder,    "--snapshots", snapshots_};
    command.insert(command.end(), options.begin(), options.end());
    if (!errorsFile_.empty()) {
      command.insert(command.begin(), {"sh", "-c", "exec \"$@\" 2>\"$0\"", errorsFile_});
    }
    thread_ = std::thread([this, command] {
      result_ = RunProcess(command);
      done_ = true;
    });
  }
  ~RunningPreview() {
    if (thread_.joinable()) Quit();
  }

  // Presses S and returns the picture it wrote, or empty after several seconds without one. A
  // key pressed while the window is still coming up may be lost, so it is pressed again.
  std::string Snapshot(std::int32_t time) {
    const std::string path = snapshots_ + "/frame_" + Padded(time) + ".png";
    fs::remove(path);
    for (int attempt = 0; attempt < 10 && !fs::exists(path); ++attempt) {
      if (!PressIn(kTitle, "s")) return {};
      for (int i = 0; i < 20 && !fs::exists(path); ++i) std::this_thread::sleep_for(50ms);
    }
    if (!fs::exists(path)) return {};
    // The file appears before its bytes are all written: wait until its size holds still.
    std::error_code error;
    for (std::uintmax_t size = 0, last = 1, wait = 0; (size != last || size == 0) && wait < 100;
         ++wait) {
      last = size;
      std::this_thread::sleep_for(50ms);
      size = fs::file_size(path, error);
    }
    return path;
  }

  // The colour in the middle of the picture at that time, once it is the expected one or after
  // a few seconds.
  std::uint32_t CentreBecomes(std::int32_t time, std::uint32_t expected) {
    std::uint32_t centre = 0;
    for (int attempt = 0; attempt < 10; ++attempt) {
      const std::string picture = Snapshot(time);
      if (!picture.empty()) centre = PngPixel(picture, 160, 90);
      if (centre == expected) break;
      std::this_thread::sleep_for(200ms);
    }
    return centre;
  }

  // What the preview has written on standard error once it holds text, or after 30 seconds.
  std::string WaitToBeTold(const std::string& text) {
    std::string told;
    for (int i = 0; i < 600 && told.find(text) == std::string::npos; ++i) {
      std::this_thread::sleep_for(50ms);
      std::ifstream in(errorsFile_);
      told.assign(std::istreambuf_iterator<char>(in), {});
    }
    return told;
  }

  // Mouse moves and clicks in the window (xdotool's words, "WINDOW" for its id).
  bool Xdotool(const std::vector<std::string>& arguments) { return XdotoolIn(kTitle, arguments); }

  // Presses Esc until the preview has ended: a key pressed while the window is still coming up
  // may be lost.
  ProcessResult Quit() {
    for (int attempt = 0; attempt < 30 && !done_; ++attempt) {
      PressIn(kTitle, "Escape");
      for (int i = 0; i < 20 && !done_; ++i) std::this_thread::sleep_for(50ms);
    }
    thread_.join();
    return result_;
  }

 private:
  static constexpr const char* kTitle = "demo-preview";
  static std::string Padded(std::int32_t time) {
    std::string text = std::to_string(time);
    return std::string(7 - text.size(), '0') + text;
  }

  std::string snapshots_;
  std::string errorsFile_;
  std::thread thread_;
  std::atomic<bool> done_ = false;
  ProcessResult result_;
};

class PreviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const std::string why = WhyNoWindows(); !why.empty()) GTEST_SKIP() << why;
    show = dir.path() + "/show";
    snapshots = dir.path() + "/pictures";
    fs::create_directories(snapshots);
    WriteSmallShow(show);
  }

  // The picture file demo-capture --at writes of the show in folder at that time and size.
  std::vector<std::uint8_t> CapturedAt(const std::string& folder, std::int32_t time,
                                       const std::string& size) {
    const std::string out = dir.path() + "/captured" + std::to_string(time);
    const ProcessResult capture = RunProcess({BuiltProgram("demo-capture"), "--dir", folder, "--at",
                                              std::to_string(time), "--size", size, "--out", out});
    EXPECT_EQ(capture.exitStatus, 0) << capture.errors;
    return ReadWholeFile(out + "/" + FrameFileName(time));
  }

  TempDir dir;
  std::string show, snapshots;
};

TEST_F(PreviewTest, ShowsFromFollowsEditsAndKeepsTheLastGoodShow) {
  WriteShowText(show, "timeline.txt", kRedThenGreen);
  RunningPreview preview(show, {"--from", "2500", "--paused", "--size", "320x180"}, snapshots);
  EXPECT_EQ(preview.CentreBecomes(2500, 0x00FF00), 0x00FF00u);

  WriteShowText(show, "timeline.txt",
                "0     effect  \"Image\" 0 1 0 \"pictures/green.bmp\" 2000\n"
                "2000  effect  \"Image\" 2000 1 0 \"pictures/red.bmp\" 2000\n");
  const auto edited = std::chrono::steady_clock::now();
  EXPECT_EQ(preview.CentreBecomes(2500, 0xFF0000), 0xFF0000u);
  EXPECT_LT(std::chrono::steady_clock::now() - edited, 4s);  // quiet, build, load, picture

  WriteShowText(show, "timeline.txt",
                "0 effect \"Image\" 0 1 0 \"pictures/green.bmp\" 2000\n"
                "2000 flash 1\n");
  std::this_thread::sleep_for(1s);
  EXPECT_EQ(preview.CentreBecomes(2500, 0xFF0000), 0xFF0000u);

  const ProcessResult result = preview.Quit();
  EXPECT_EQ(result.exitStatus, 0) << result.errors;
  EXPECT_NE(result.errors.find("timeline.txt:2: unknown command 'flash'"), std::string::npos)
      << result.errors;
}

// A show folder removed and made again, as a checkout or an unpacking does: the preview says it
// is gone, then builds the new one by itself, without R.
TEST_F(PreviewTest, AFolderRemovedAndMadeAgainIsBuiltAgain) {
  WriteShowText(show, "timeline.txt", kRedThenGreen);
  RunningPreview preview(show, {"--from", "2500", "--paused", "--size", "320x180"}, snapshots);
  EXPECT_EQ(preview.CentreBecomes(2500, 0x00FF00), 0x00FF00u);

  fs::remove_all(show);
  std::this_thread::sleep_for(1s);
  WriteSmallShow(show);
  WriteShowText(show, "timeline.txt",
                "0     effect  \"Image\" 0 1 0 \"pictures/green.bmp\" 2000\n"
                "2000  effect  \"Image\" 2000 1 0 \"pictures/red.bmp\" 2000\n");
  EXPECT_EQ(preview.CentreBecomes(2500, 0xFF0000), 0xFF0000u);

  const ProcessResult result = preview.Quit();
  EXPECT_EQ(result.exitStatus, 0) << result.errors;
  EXPECT_NE(result.errors.find("show: no such file or directory"), std::string::npos)
      << result.errors;
}

// Problems are told where they are, warnings as well as errors, each once: on the overlay and,
// as it shows them, on standard error.
TEST_F(PreviewTest, NamesEachProblemByFileAndLineWithASuggestion) {
  WriteShowText(show, "timeline.txt",
                "# a misspelt effect keeps the show from loading\n"
                "0 effect \"Image\" 0 1 0 \"pictures/blue.bmp\" 2000\n"
                "0 effect \"Scrol\" 0 3 0 \"credits.txt\" 80 0\n");
  // Esc only once the problems are told: on a loaded machine the load takes its time, and Esc
  // during it ends the preview before it has checked the sources.
  RunningPreview preview(show, {"--paused", "--size", "320x180"}, snapshots,
                         snapshots + "/errors.txt");
  const std::string error =
      "demo-preview: timeline.txt:3: error: unknown effect \"Scrol\" (did you mean \"Scroll\"?)";
  const std::string warning =
      "demo-preview: timeline.txt:2: warning: the picture \"pictures/blue.bmp\" is not in the "
      "texture list";
  preview.WaitToBeTold(warning);
  const ProcessResult result = preview.Quit();
  EXPECT_EQ(result.exitStatus, 0) << result.errors;
  const std::string told = preview.WaitToBeTold(warning);
  const auto first = told.find(error);
  EXPECT_NE(first, std::string::npos) << told;
  EXPECT_EQ(told.find(error, first + 1), std::string::npos) << told;
  EXPECT_NE(told.find(warning), std::string::npos) << told;
}

// The preview's picture after a seek is the capture's at the same time, pixel for pixel: a fade
// half way over a picture, a grid, a scrolling text and commands that ran before the time.
TEST_F(PreviewTest, ASeekDrawsWhatTheCaptureDraws) {
  WriteShowText(show, "timeline.txt",
                "0     effect  \"Image\" 0 6 0 \"pictures/red.bmp\" 5000\n"
                "0     effect  \"Scroll\" 0 5 0 \"credits.txt\" 200 0\n"
                "500   effect  \"ThickGrid\" 500 3 0 4000\n"
                "1000  effect  \"Fade\" 1000 0 0 0xFF0000FF 0 2000\n"
                "1200  show    3 0\n"
                "1400  show    3 1\n");
  RunningPreview preview(show, {"--from", "1700", "--paused", "--size", "320x240"}, snapshots);
  const std::string previewed = preview.Snapshot(1700);
  const ProcessResult previewRun = preview.Quit();
  ASSERT_FALSE(previewed.empty()) << previewRun.errors;
  EXPECT_EQ(previewRun.exitStatus, 0);

  // The same picture written by the same PNG writer: equal bytes, equal pixels.
  EXPECT_TRUE(ReadWholeFile(previewed) == CapturedAt(show, 1700, "320x240"));
}

// The strip along the bottom: a Ctrl-click seeks to the nearest beat, and the picture there is
// the capture's at that time. At 320x180 the strip is the bottom 72 rows, its view the show's
// 5 s: column 100 is 1563 ms, whose nearest beat at 120 a minute is 1500 ms.
TEST_F(PreviewTest, AClickOnTheStripSeeksToTheSnappedTime) {
  WriteShowText(show, "timeline.txt",
                "tempo 120 0\n"
                "0     effect  \"Image\" 0 6 0 \"pictures/red.bmp\" 5000\n"
                "500   effect  \"ThickGrid\" 500 3 0 4000\n"
                "1000  effect  \"Fade\" 1000 0 0 0xFF0000FF 0 2000\n");
  RunningPreview preview(show, {"--paused", "--size", "320x180"}, snapshots);
  ASSERT_FALSE(preview.Snapshot(0).empty());
  ASSERT_TRUE(preview.Xdotool({"mousemove", "--window", "WINDOW", "100", "140", "keydown", "ctrl",
                               "click", "1", "keyup", "ctrl"}));
  const std::string previewed = preview.Snapshot(1500);
  const ProcessResult run = preview.Quit();
  ASSERT_FALSE(previewed.empty()) << run.errors;

  EXPECT_TRUE(ReadWholeFile(previewed) == CapturedAt(show, 1500, "320x180"));
}

// A seek into the bundled show gives the picture that playing it from 0 gives (which is
// demo-capture --at's): the device state that earlier effects leave (the scrolling text's
// filters, the wireframe near 54.5 s) comes with it. --from seeks as a click or a key does.
TEST_F(PreviewTest, ASeekIntoTheBundledShowGivesThePlayedPicture) {
  const std::string bundled = std::string(DEMO_BINARY_DIR) + "/show";
  for (const std::int32_t time : {39000, 60000}) {
    SCOPED_TRACE(time);
    RunningPreview preview(
        bundled, {"--from", std::to_string(time), "--paused", "--size", "320x180"}, snapshots);
    const std::string previewed = preview.Snapshot(time);
    const ProcessResult run = preview.Quit();
    ASSERT_FALSE(previewed.empty()) << run.errors;
    EXPECT_TRUE(ReadWholeFile(previewed) == CapturedAt(bundled, time, "320x180"));
  }
}

// Shift-drag marks a loop (here from beat to beat, 1 s to 1.5 s): the show plays it and goes
// back to its start, again and again.
TEST_F(PreviewTest, ALoopPlaysItsSectionAndReturnsToItsStart) {
  WriteShowText(show, "timeline.txt",
                std::string("tempo 120 0\n") + kRedThenGreen + "4000 show 1 1\n");
  RunningPreview preview(show, {"--paused", "--size", "320x180"}, snapshots);
  ASSERT_FALSE(preview.Snapshot(0).empty());
  ASSERT_TRUE(
      preview.Xdotool({"mousemove", "--window", "WINDOW",  "80",   "140",                 // 1000 ms
                       "keydown",   "shift",    "keydown", "ctrl", "mousedown", "1",      // marks
                       "mousemove", "--window", "WINDOW",  "120",  "140",                 // 1500 ms
                       "mouseup",   "1",        "keyup",   "ctrl", "keyup",     "shift",  //
                       "key",       "space"}));                                           // plays
  std::this_thread::sleep_for(4s);
  const ProcessResult run = preview.Quit();
  EXPECT_NE(run.output.find("loop: 0:01.000 to 0:01.500\n"), std::string::npos) << run.output;
  std::size_t returns = 0;
  for (auto at = run.output.find("loop: back to 0:01.000\n"); at != std::string::npos;
       at = run.output.find("loop: back to 0:01.000\n", at + 1)) {
    ++returns;
  }
  EXPECT_GE(returns, 2u) << run.output;
}

// At a quarter of the speed two seconds of playing go half a second into the show.
TEST_F(PreviewTest, AQuarterOfTheSpeedPlaysAQuarterOfTheTime) {
  WriteShowText(show, "timeline.txt", kRedThenGreen);
  RunningPreview preview(show, {"--paused", "--size", "320x180"}, snapshots);
  ASSERT_FALSE(preview.Snapshot(0).empty());
  fs::remove(snapshots + "/frame_0000000.png");
  ASSERT_TRUE(preview.Xdotool({"key", "minus", "minus", "space"}));
  std::this_thread::sleep_for(2s);
  ASSERT_TRUE(preview.Xdotool({"key", "space", "s"}));
  std::this_thread::sleep_for(1s);
  const ProcessResult run = preview.Quit();
  std::vector<std::int32_t> times;
  for (const auto& entry : fs::directory_iterator(snapshots)) {
    times.push_back(std::stoi(entry.path().stem().string().substr(6)));
  }
  ASSERT_EQ(times.size(), 1u) << run.errors;
  EXPECT_GT(times[0], 250);
  EXPECT_LT(times[0], 1200);  // at the normal speed, past 2000
}

// At its end the show stops with its last picture and says so; a seek goes back from there.
TEST_F(PreviewTest, TheEndStopsWithTheLastPictureAndCanBeSoughtBack) {
  WriteShowText(show, "timeline.txt", "0 effect \"Image\" 0 1 0 \"pictures/red.bmp\" 1000\n");
  RunningPreview preview(show, {"--from", "700", "--size", "320x180"}, snapshots);
  EXPECT_EQ(preview.CentreBecomes(1000, 0xFF0000), 0xFF0000u);
  ASSERT_TRUE(preview.Xdotool({"key", "Left"}));
  EXPECT_EQ(preview.CentreBecomes(0, 0xFF0000), 0xFF0000u);
  const ProcessResult run = preview.Quit();
  EXPECT_NE(run.output.find("end of the show at 0:01.000\n"), std::string::npos) << run.output;
}

}  // namespace
