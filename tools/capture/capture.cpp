#include "tools/capture/capture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <utility>

#include "app/frame_loop.h"
#include "app/show_seek.h"
#include "app/start_up.h"
#include "archive/archive.h"
#include "base/printable.h"
#include "platform/system/message_box.h"
#include "platform/testing.h"
#include "script/layer.h"
#include "stage/display.h"
#include "stage/music.h"
#include "stage/render_targets.h"
#include "tools/capture/back_buffer.h"
#include "tools/capture/capture_plan.h"
#include "tools/capture/child_process.h"
#include "tools/capture/frame_writer.h"
#include "tools/capture/interruption.h"
#include "tools/capture/sound_track.h"
#include "tools/capture/timeline_outline.h"
#include "tools/capture/video_encoder.h"
#include "tools/capture/video_plan.h"
#include "tools/common/file_io.h"
#include "tools/common/progress_bar.h"
#include "tools/show_build/show_build.h"

namespace {

TimelineOutline ReadOutline() {
  ByteBuffer script;
  Archive::LoadFile("demo.script", script);
  return ReadTimelineOutline(script);
}

// Why the player could not read a music file, or empty when it can.
std::string Unreadable(const std::string& file) {
  struct stat status;
  if (::stat(file.c_str(), &status) != 0 || ::access(file.c_str(), R_OK) != 0) {
    return std::strerror(errno);
  }
  return WhyNotRegular(status);
}

// Whether any of the music plays: each file the player plays nothing for is named, with a
// warning, as the video is silent where it would be heard. The files are inputs, which the
// video may not replace.
bool AnyMusicPlays(const std::vector<MusicSpan>& music) {
  bool plays = false;
  for (const MusicSpan& span : music) {
    const std::string shown = Printable(span.file);
    if (const std::string reason = Unreadable(span.file); !reason.empty()) {
      std::fprintf(stderr,
                   "demo-capture: cannot read the music file %s: %s; the video is silent "
                   "there\n",
                   shown.c_str(), reason.c_str());
      continue;
    }
    CheckInput(span.file);
    if (SoundTrack::Plays(span.file)) {
      plays = true;
    } else {
      std::fprintf(stderr,
                   "demo-capture: the music file %s is not sound the player plays; the video is "
                   "silent there\n",
                   shown.c_str());
    }
  }
  return plays;
}

VideoPrograms FindVideoPrograms() {
  VideoPrograms programs;
  for (auto [name, path] :
       {std::pair{"ffmpeg", &programs.ffmpeg}, {"ffprobe", &programs.ffprobe}}) {
    const auto found = FindProgram(name);
    if (!found) {
      throw std::runtime_error(std::string(name) + " was not found; install it to capture video");
    }
    *path = *found;
  }
  return programs;
}

// Shuts the show down however the capture ends, a picture that cannot be written included:
// the music, the textures, the render targets and the display, in that order.
struct ShowShutDown {
  ShowShutDown() = default;
  ShowShutDown(const ShowShutDown&) = delete;
  ShowShutDown& operator=(const ShowShutDown&) = delete;
  ~ShowShutDown() { ShutDownShow(); }
};

// Takes every picture and keeps none: the read-back is all a capture costs without its output.
class DiscardedFrames final : public FrameSink {
 public:
  void Write(const FramePixels&, std::int32_t) override {}
  void Finish() override {}
};

// Records what the graphics layer hands OpenGL while it lives, for the frames benchmark.
class DrawTraceFile {
 public:
  explicit DrawTraceFile(const std::string& path) : on_(!path.empty()) {
    if (on_ && !platform_testing::TraceDraws(path))
      throw std::runtime_error("cannot write " + path);
  }
  ~DrawTraceFile() {
    if (on_) platform_testing::TraceDraws("");
  }
  DrawTraceFile(const DrawTraceFile&) = delete;
  DrawTraceFile& operator=(const DrawTraceFile&) = delete;

 private:
  bool on_;
};

// A time asked for with --at that the show ended before is not a success: each is named.
int ReportTimesNeverReached(const std::set<std::int32_t>& asked,
                            const std::set<std::int32_t>& written) {
  int status = 0;
  for (const std::int32_t time : asked) {
    if (written.contains(time)) continue;
    std::fprintf(stderr,
                 "demo-capture: the show has ended by %d ms; nothing was written for --at %d\n",
                 time, time);
    status = 1;
  }
  return status;
}

}  // namespace

int RunCapture(const CaptureOptions& options) {
  std::optional<VideoPrograms> programs;
  if (!options.video.empty()) programs = FindVideoPrograms();
  std::error_code error;
  // Both are named from the folder the tool started in.
  const auto absolute = [](const std::string& path) {
    return path.empty() ? path : std::filesystem::absolute(path).string();
  };
  const std::string out = absolute(options.out), video = absolute(options.video);
  // From the start, so that an interrupt during the start-up is noted as well (SDL would
  // otherwise take it for a request to quit and the capture would end as if complete).
  const Interruption interruption;
  // Opened before the show's folder is entered, and closed after the show has shut down.
  const DrawTraceFile trace(options.trace);
  // A show folder is built first, into a folder of its own that the capture plays from.
  std::optional<ScratchBuild> built;
  if (IsShowFolder(options.folder)) built.emplace(options.folder);
  const std::string folder = built ? built->folder() : options.folder;
  std::filesystem::current_path(folder, error);
  if (error) throw std::runtime_error(folder + ": cannot enter: " + SystemReason(error.value()));

  // Unattended: messages go to standard error only. No sound device is opened: the clock steps
  // from picture to picture, a video takes its music from the files, and the show's music
  // commands then load nothing.
  ShowMessageBoxes(false);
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
  const ShowShutDown shutDown;

  const TimelineOutline outline = ReadOutline();
  // The show's files are inputs, which no output may replace.
  CheckInput("demo.dat");
  SoundTrack track;
  std::unique_ptr<CaptureSteps> plan;
  std::unique_ptr<FrameSink> sink;
  std::int32_t start = 0;
  if (programs) {
    const bool sound = AnyMusicPlays(outline.music);
    auto steps =
        std::make_unique<VideoPlan>(options.fps, options.from, options.to, outline.music, track);
    start = steps->start();
    plan = std::move(steps);
    sink = std::make_unique<VideoEncoder>(*programs, video,
                                          VideoFormat{options.width, options.height, options.fps},
                                          sound ? &track : nullptr);
  } else {
    auto steps = std::make_unique<CapturePlan>(options.fps, options.at, options.from, options.to);
    start = steps->First();
    plan = std::move(steps);
    if (options.discard) {
      sink = std::make_unique<DiscardedFrames>();
    } else {
      sink = std::make_unique<PngFrameWriter>(out);
    }
  }

  const SeekDrawing drawing{display, RenderTargets::Instance(), LayerTable::Instance(),
                            options.fps};
  SeekShow(timeline, Music::Instance(), start, &drawing);
  FrameLoop loop(timeline, *plan, display, RenderTargets::Instance(), LayerTable::Instance());
  // The show's end is known only when it comes; until then the bar counts to the last time
  // asked for or, failing that, to the time of the last command.
  const std::int32_t last = plan->Last().value_or(outline.lastCommand);
  ProgressBar progress(options.progress && last > 0);
  std::set<std::int32_t> written;
  loop.onFrameDrawn = [&](std::int32_t time) {
    if (!plan->Writes(time)) return;
    // A frame after which nothing plays drew no effect: an asked time past the show's end.
    const bool ended = timeline.Finished() && !LayerTable::Instance().AnyActive();
    if (ended && time > 0 && options.at.contains(time)) return;
    sink->Write(BackBufferLock(RenderTargets::Instance()).pixels(), time);
    written.insert(time);
  };
  try {
    while (!Interruption::Requested() && !plan->Done() && loop.Pass()) {
      progress.Show(static_cast<std::uint64_t>(plan->current()), static_cast<std::uint64_t>(last));
      plan->Advance();
    }
    if (!Interruption::Requested()) {
      progress.Show(1, 1);
      progress.End();
      sink->Finish();
    }
  } catch (...) {
    progress.End();  // so that the failure starts a line of its own
    // ffmpeg is interrupted with this process and fails; that is not the failure to report.
    if (!Interruption::Requested()) throw;
  }
  if (Interruption::Requested()) {
    throw std::runtime_error(video.empty() ? "interrupted"
                                           : "interrupted; " + video + " was not written");
  }
  return ReportTimesNeverReached(options.at, written);
}
