#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/frame_loop.h"
#include "platform/system/folder_watch.h"
#include "stage/clock.h"
#include "stage/display.h"
#include "stage/music.h"
#include "stage/system_counter.h"
#include "tools/preview/preview_overlay.h"
#include "tools/preview/preview_show.h"
#include "tools/preview/timeline_strip.h"
#include "tools/show_build/show_build.h"

struct PreviewOptions {
  std::string folder;  // a show folder, or a folder holding a built demo.dat
  std::int32_t from = 0;
  UINT width = 960;
  UINT height = 540;
  bool paused = false;
  bool fullScreen = false;
  std::string snapshots = ".";  // where S writes its pictures
};

// The counter the preview's clock runs on: the machine's, at a rate the author picks.
class ScaledCounter final : public PerformanceCounter {
 public:
  std::int64_t QueryPerformanceCounter() override;
  std::int64_t QueryPerformanceFrequency() override { return real_.QueryPerformanceFrequency(); }
  // From now on the counter runs at rate times the machine's, without a jump.
  void SetRate(double rate);
  double rate() const { return rate_; }

 private:
  SystemCounter real_;
  double rate_ = 1;
  std::int64_t realBase_ = 0;
  std::int64_t base_ = 0;
};

// The music as the preview's clock sees it: the master at the normal speed; at any other
// speed it is paused and the clock runs on the scaled counter (the sound library plays at one
// speed only, so music is muted rather than resampled).
class FollowedMusic final : public MusicTime {
 public:
  explicit FollowedMusic(Music& music) : music_(music) {}
  std::int32_t Time() override { return follows ? music_.Time() : -1; }
  void SetPaused(bool pause) override { music_.SetPaused(pause || !follows); }
  bool follows = true;

 private:
  Music& music_;
};

// The author's window on a show: it plays the show from a time, seeks, steps, and builds the
// show again whenever a file of its folder changes, swapping the new show in at the same show
// time while the window, the device and the music device stay. A show that fails to build or
// load leaves the last good one playing, with the failure on the screen and on standard error.
// A timeline strip (Tab) shows every layer's effects, seeks by the pointer and marks a loop; the
// show plays at 1/4, 1/2, 1 or 2 times its speed, and stops at its end with its last picture.
class Preview {
 public:
  // Throws std::runtime_error when the window or its device cannot be made.
  explicit Preview(const PreviewOptions& options);
  ~Preview();
  Preview(const Preview&) = delete;
  Preview& operator=(const Preview&) = delete;

  // Until Esc or the window closes.
  void Run();

 private:
  // Builds (when asked and the source is a show folder) and loads the show, and swaps it in;
  // false, with the failure kept for the overlay, when that fails.
  bool Load(bool rebuild);
  // What the check finds at fault in the sources now, errors and warnings, each once; told on
  // standard error when it changes.
  void CheckSources();
  // The current show again at the time shown now: rebuilt, or loaded again from its archive.
  void Reload(bool rebuild);
  void Seek(std::int32_t t);
  void Step(std::int32_t by) { Seek(std::max(0, shown_ + by)); }
  // pointer: where the pointer was at that event.
  void Act(WindowEvent event, const PointerState& pointer);
  void WatchFolder();
  // One pass without a show: the window's events and the failure on a black screen.
  bool IdlePass();
  void AfterFrame(std::int32_t t);
  std::vector<std::string> OverlayLines() const;
  // The pointer's events on the strip: a press or drag seeks (to the nearest beat with Ctrl),
  // with Shift it marks the loop; the wheel zooms; hovering names what is under it.
  void Point(WindowEvent event, const PointerState& pointer);
  std::pair<int, int> PointerInBackBuffer(const PointerState& pointer) const;
  void SetSpeed(std::size_t index);
  // After a pass: back to the loop's start at its end, or stop at the show's end.
  void KeepInBounds();
  // The music's loudness for the strip, when the music file changed.
  void ReadWaveform(const CheckReport& report);

  PreviewOptions options_;
  std::string source_;  // absolute
  bool showFolder_;
  Display display_;
  Music music_;
  ScaledCounter counter_;
  FollowedMusic followed_{music_};
  Clock clock_{counter_, followed_};
  std::unique_ptr<PreviewOverlay> overlay_;
  std::unique_ptr<FolderWatch> watch_;
  std::unique_ptr<ScratchBuild> build_;  // the show folder's last good build
  std::unique_ptr<PreviewShow> show_;
  std::unique_ptr<FrameLoop> loop_;
  // Keys and pointer events taken during a pass, acted on after it.
  std::vector<std::pair<WindowEvent, PointerState>> pending_;
  std::string error_;                  // why the last build or load failed
  std::vector<std::string> problems_;  // the check's, "timeline.txt:4: warning: ..."
  TimelineStrip strip_;
  TimelineStrip::Loop section_;
  bool stripShown_ = true;
  std::size_t speed_ = 2;  // into kSpeeds
  bool ended_ = false;     // stopped at the end of the show
  std::int32_t length_ = 0;
  bool lengthKnown_ = false;
  std::string hover_;
  enum class Drag { kNone, kSeek, kLoop } drag_ = Drag::kNone;
  std::int32_t dragFrom_ = 0;
  std::string waveformOf_;  // the music file whose waveform the strip has
  bool overlayShown_ = true;
  bool fullScreen_ = false;
  bool snapshotAsked_ = false;
  bool quit_ = false;
  std::int32_t shown_ = 0;  // the show time of the last frame
  std::optional<std::chrono::steady_clock::time_point> changedAt_;
  std::chrono::steady_clock::time_point lastFrame_;
  double frameMilliseconds_ = 0;
};
