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

// The author's window on a show: it plays the show from a time, seeks, steps, and builds the
// show again whenever a file of its folder changes, swapping the new show in at the same show
// time while the window, the device and the music device stay. A show that fails to build or
// load leaves the last good one playing, with the failure on the screen and on standard error.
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
  void Act(WindowEvent event);
  void WatchFolder();
  // One pass without a show: the window's events and the failure on a black screen.
  bool IdlePass();
  void AfterFrame(std::int32_t t);
  std::vector<std::string> OverlayLines() const;

  PreviewOptions options_;
  std::string source_;  // absolute
  bool showFolder_;
  Display display_;
  Music music_;
  SystemCounter counter_;
  Clock clock_{counter_, music_};
  std::unique_ptr<PreviewOverlay> overlay_;
  std::unique_ptr<FolderWatch> watch_;
  std::unique_ptr<ScratchBuild> build_;  // the show folder's last good build
  std::unique_ptr<PreviewShow> show_;
  std::unique_ptr<FrameLoop> loop_;
  std::vector<WindowEvent> pending_;   // keys taken during a pass, acted on after it
  std::string error_;                  // why the last build or load failed
  std::vector<std::string> problems_;  // the check's, "timeline.txt:4: warning: ..."
  bool overlayShown_ = true;
  bool fullScreen_ = false;
  bool snapshotAsked_ = false;
  bool quit_ = false;
  std::int32_t shown_ = 0;  // the show time of the last frame
  std::optional<std::chrono::steady_clock::time_point> changedAt_;
  std::chrono::steady_clock::time_point lastFrame_;
  double frameMilliseconds_ = 0;
};
