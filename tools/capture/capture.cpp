#include "tools/capture/capture.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "app/display.h"
#include "app/frame_loop.h"
#include "app/music.h"
#include "app/render_targets.h"
#include "app/start_up.h"
#include "platform/system/message_box.h"
#include "script/layer.h"
#include "tools/capture/frame_writer.h"
#include "tools/capture/step_clock.h"
#include "tools/common/progress_bar.h"

int RunCapture(const CaptureOptions& options) {
  std::error_code error;
  std::filesystem::create_directories(options.out, error);
  const std::string out = std::filesystem::absolute(options.out).string();
  std::filesystem::current_path(options.folder, error);
  if (error) throw std::runtime_error("cannot enter " + options.folder + ": " + error.message());

  // Unattended: messages go to standard error only, and the music plays to no device.
  ShowMessageBoxes(false);
  ::setenv("SDL_AUDIODRIVER", "dummy", 0);
  Display& display = Display::Instance();
  if (!display.InitOffScreen(options.width, options.height)) {
    throw std::runtime_error("cannot make an off-screen device of " +
                             std::to_string(options.width) + "x" + std::to_string(options.height));
  }
  Timeline timeline;
  if (const std::string failure = LoadShow(timeline); !failure.empty()) {
    display.Shutdown();
    MessageBoxA(nullptr, failure.c_str(), "Error loading script", MB_SYSTEMMODAL | MB_ICONERROR);
    return 1;
  }
  Music::Instance().Init();

  CapturePlan plan(options.fps, options.at, options.from, options.to);
  StepClock clock(plan);
  FrameLoop loop(timeline, clock, display, RenderTargets::Instance(), LayerTable::Instance());
  // Without a last time the length of the show is unknown; the bar then stays off.
  const auto last = plan.Last();
  ProgressBar progress(options.progress && last && *last > 0);
  loop.onFrameDrawn = [&](std::int32_t time) {
    if (plan.Writes(time)) WriteFrame(display.device(), out, time);
  };
  while (!plan.Done() && loop.Pass()) {
    progress.Show(static_cast<std::uint64_t>(plan.current()),
                  static_cast<std::uint64_t>(last.value_or(0)));
    plan.Advance();
  }
  progress.End();
  ShutDownShow();
  return 0;
}
