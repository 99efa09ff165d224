#include "tools/preview/preview.h"

#include <cxxabi.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>
#include <typeinfo>

#include "app/show_seek.h"
#include "base/limits.h"
#include "base/printable.h"
#include "platform/sound/sound_file_stream.h"
#include "platform/sound/sound_library.h"
#include "stage/load_interrupted.h"
#include "tools/capture/back_buffer.h"
#include "tools/capture/capture.h"
#include "tools/capture/frame_writer.h"
#include "tools/script_text/script_compiler.h"
#include "tools/show_check/show_check.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr std::int32_t kFrame = 20;  // one frame at 50 frames a second
constexpr double kSpeeds[] = {0.25, 0.5, 1, 2};
constexpr const char* kSpeedNames[] = {"1/4", "1/2", "1", "2"};
constexpr std::size_t kNormalSpeed = 2;
// The waveform's resolution: one peak per 10 ms of music.
constexpr std::int32_t kWaveBucket = 10;
// Editors write a file in several steps; the build waits until the folder has been quiet.
constexpr auto kQuiet = 150ms;

// The registered name of an effect: its class bears it.
std::string EffectName(const Effect& effect) {
  int status = 0;
  // The demangler allocates the name with malloc, hence the free below. If it fails, the mangled
  // name is used.
  char* name = abi::__cxa_demangle(typeid(effect).name(), nullptr, nullptr, &status);
  std::string text = status == 0 && name != nullptr ? name : typeid(effect).name();
  std::free(name);
  return text;
}

// The peak loudness of every bucket of a music file, for the first milliseconds of it.
std::vector<float> Peaks(const std::string& file, std::int32_t milliseconds) {
  std::vector<float> peaks;
  const auto stream = SoundFileStream::Open(file);
  if (!stream) return peaks;
  constexpr std::uint32_t kFrames = SoundFileStream::kOutputRate / (1000 / kWaveBucket);
  std::vector<std::int16_t> samples(kFrames * SoundFileStream::kOutputChannels);
  for (std::int32_t t = 0; t < milliseconds; t += kWaveBucket) {
    const std::uint32_t read = stream->Read(samples.data(), kFrames);
    int peak = 0;
    for (std::uint32_t i = 0; i < read * SoundFileStream::kOutputChannels; ++i) {
      peak = std::max(peak, std::abs(int{samples[i]}));
    }
    peaks.push_back(static_cast<float>(peak) / 32768.0f);
    if (read < kFrames) break;
  }
  return peaks;
}

}  // namespace

std::int64_t ScaledCounter::QueryPerformanceCounter() {
  const std::int64_t real = real_.QueryPerformanceCounter();
  return base_ + static_cast<std::int64_t>(static_cast<double>(real - realBase_) * rate_);
}

void ScaledCounter::SetRate(double rate) {
  base_ = QueryPerformanceCounter();
  realBase_ = real_.QueryPerformanceCounter();
  rate_ = rate;
}

Preview::Preview(const PreviewOptions& options)
    : options_(options),
      source_(fs::absolute(options.folder).lexically_normal().string()),
      showFolder_(IsShowFolder(options.folder)),
      music_(SoundLibrary::Instance()) {
  // Load changes the current folder, so a relative path has to be fixed now, or "." would come to
  // mean the show's folder. source_ is made absolute for the same reason.
  options_.snapshots = fs::absolute(options.snapshots).string();
  std::error_code error;
  if (!fs::is_directory(source_, error))
    throw std::runtime_error(options.folder + " is not a folder");
  if (!display_.InitWindowed(options.width, options.height, "demo-preview: " + source_)) {
    throw std::runtime_error("cannot open a window of " + std::to_string(options.width) + "x" +
                             std::to_string(options.height));
  }
  overlay_ = std::make_unique<PreviewOverlay>(display_);
  fullScreen_ = options.fullScreen;
  if (fullScreen_) display_.window()->SetFullScreenDesktop(true);
  // Without a sound device the preview runs silent on the counter clock.
  music_.Init();
  std::string why;
  watch_ = FolderWatch::Create(source_, why);
  if (!watch_) std::fprintf(stderr, "demo-preview: %s; R builds the show again\n", why.c_str());
  clock_.Start();
  if (Load(true)) Seek(options.from);
  // Done even when the load fails: with shown_ at the asked start, a later Reload goes there once
  // the show builds.
  clock_.Seek(options.from);
  shown_ = options.from;
  if (options.paused) clock_.TogglePause();
}

Preview::~Preview() {
  loop_.reset();
  show_.reset();
  music_.Shutdown();
}

bool Preview::Load(bool rebuild) {
  try {
    std::unique_ptr<ScratchBuild> build;
    std::string folder = source_;
    if (showFolder_) {
      if (rebuild || !build_) build = std::make_unique<ScratchBuild>(source_);
      folder = (build ? build : build_)->folder();
    }
    // Sources read again: checked again too, not at every seek back.
    const bool fresh = rebuild || build != nullptr;
    auto show = std::make_unique<PreviewShow>(display_, music_, folder + "/demo.dat");
    // The old show and its music go before the new one takes over.
    loop_.reset();
    music_.Stop();
    show_ = std::move(show);
    if (build) build_ = std::move(build);
    // Music files are read beside demo.dat.
    fs::current_path(folder);
    loop_ = std::make_unique<FrameLoop>(show_->timeline(), clock_, display_, show_->targets(),
                                        show_->layers());
    loop_->endsWithShow = false;
    loop_->onOtherEvent = [this](WindowEvent event) {
      pending_.push_back({event, display_.window()->Pointer()});
    };
    loop_->onFrameDrawn = [this](std::int32_t t) { AfterFrame(t); };
    error_.clear();
    if (fresh) CheckSources();
    return true;
  } catch (const LoadInterrupted&) {
    // Esc or a closed window while the show loads ends the preview, as it does at any other time.
    quit_ = true;
    return false;
  } catch (const std::exception& failure) {
    error_ = PrintableMessage(failure.what());
    std::fprintf(stderr, "demo-preview: %s\n", error_.c_str());
    // The player's load failures name no place; the check names the lines that cause them.
    CheckSources();
    return false;
  }
}

void Preview::CheckSources() {
  std::vector<std::string> problems;
  try {
    const std::string prefix = source_ + "/";
    const auto content = OpenShowContent(source_);
    const CheckReport report = CheckShow(*content);
    strip_.SetShow(report, content->BeatGrid());
    lengthKnown_ = report.length.has_value() && !report.atLeast;
    length_ = report.length.value_or(0);
    ReadWaveform(report);
    for (const CheckProblem& problem : report.problems) {
      std::string line = PrintableMessage(ProblemLine(source_, problem));
      // Places within the show folder read shorter without it.
      if (line.starts_with(prefix)) line.erase(0, prefix.size());
      if (std::find(problems.begin(), problems.end(), line) == problems.end()) {
        problems.push_back(std::move(line));
      }
    }
  } catch (const std::exception&) {
    // A show that does not even build has said where already.
  }
  if (problems == problems_) return;
  problems_ = std::move(problems);
  for (const std::string& line : problems_)
    std::fprintf(stderr, "demo-preview: %s\n", line.c_str());
}

void Preview::ReadWaveform(const CheckReport& report) {
  if (!report.music) return;
  const std::string folder = build_ ? build_->folder() : source_;
  const std::string file = folder + "/" + report.music->file;
  if (file == waveformOf_) return;
  waveformOf_ = file;
  // Decoded up to the show's end (and at most ten minutes): the strip shows no more.
  constexpr std::int32_t kLongest = 600000;
  strip_.SetWaveform(
      Peaks(file, std::min(std::max(length_, 1000) - report.music->offset + report.music->start,
                           kLongest)),
      report.music->start, kWaveBucket);
}

void Preview::Reload(bool rebuild) {
  const std::int32_t t = shown_;
  if (Load(rebuild)) {
    // The new show stands at its beginning, so the seek runs forward from 0 to the time shown
    // before. After a failed load shown_ stays as it was.
    shown_ = 0;
    Seek(t);
  }
}

void Preview::Seek(std::int32_t t) {
  if (lengthKnown_) t = std::min(t, length_);
  if (t < length_) ended_ = false;
  // A show only goes forward: going back loads it again from its archive.
  if (show_ && t < shown_ && !Load(false)) return;
  if (show_) {
    // The one exact seek, on the frames demo-capture --at steps by default, so that the picture
    // after a seek is the capture's of that time.
    const SeekDrawing drawing{display_, show_->targets(), show_->layers(), kDefaultCaptureFps};
    SeekShow(show_->timeline(), music_, t, &drawing);
  }
  clock_.Seek(t);
  if (clock_.paused() || !followed_.follows) music_.SetPaused(true);
  shown_ = t;
}

void Preview::SetSpeed(std::size_t index) {
  const std::int32_t t = clock_.Now();
  speed_ = index;
  counter_.SetRate(kSpeeds[index]);
  followed_.follows = index == kNormalSpeed;
  music_.SetPaused(true);
  if (followed_.follows) music_.Seek(t);
  if (followed_.follows && !clock_.paused()) music_.SetPaused(false);
  clock_.Seek(t);
}

std::pair<int, int> Preview::PointerInBackBuffer(const PointerState& pointer) const {
  const auto& parameters = display_.presentParameters();
  const auto scale = [](int value, int window, UINT buffer) {
    return window > 0 ? static_cast<int>(std::int64_t{value} * buffer / window) : value;
  };
  return {scale(pointer.x, pointer.windowWidth, parameters.BackBufferWidth),
          scale(pointer.y, pointer.windowHeight, parameters.BackBufferHeight)};
}

void Preview::Point(WindowEvent event, const PointerState& pointer) {
  const auto [x, y] = PointerInBackBuffer(pointer);
  const auto& parameters = display_.presentParameters();
  strip_.Place(parameters.BackBufferWidth, parameters.BackBufferHeight);
  const bool over = stripShown_ && strip_.Contains(x, y);
  std::int32_t t = strip_.TimeAt(x);
  if (pointer.control && strip_.tempo()) t = std::max(0, strip_.tempo()->NearestBeat(t));
  switch (event) {
    case WindowEvent::PointerDown:
      if (!over) return;
      dragFrom_ = t;
      drag_ = pointer.shift ? Drag::kLoop : Drag::kSeek;
      if (drag_ == Drag::kSeek) Seek(t);
      return;
    case WindowEvent::PointerMove:
      hover_ = over ? strip_.Describe(x, y) : std::string();
      if (drag_ == Drag::kSeek && t != shown_) Seek(t);
      return;
    case WindowEvent::PointerUp:
      if (drag_ == Drag::kLoop && t != dragFrom_) {
        section_ = {std::min(dragFrom_, t), std::max(dragFrom_, t), true};
        std::printf("loop: %s to %s\n", FormatStartTime(section_.in).c_str(),
                    FormatStartTime(section_.out).c_str());
        std::fflush(stdout);
      }
      drag_ = Drag::kNone;
      return;
    case WindowEvent::WheelUp:
    case WindowEvent::WheelDown:
      if (over) strip_.Zoom(event == WindowEvent::WheelUp ? 1 : -1, x);
      return;
    default:
      return;
  }
}

void Preview::KeepInBounds() {
  if (section_.on && section_.out > section_.in && shown_ >= section_.out) {
    Seek(section_.in);
    std::printf("loop: back to %s\n", FormatStartTime(section_.in).c_str());
    std::fflush(stdout);
    return;
  }
  // Space at the end plays the show again from its start.
  if (ended_ && !clock_.paused()) return Seek(0);
  if (lengthKnown_ && !ended_ && shown_ >= length_ && show_) {
    // The last picture stays, paused at the end; a seek goes back from there. The frame drawn
    // past the end has let the effects go: the show is brought to its end again.
    if (!clock_.paused()) clock_.TogglePause();
    Seek(length_);
    ended_ = true;
    std::printf("end of the show at %s\n", FormatStartTime(length_).c_str());
    std::fflush(stdout);
  }
}

void Preview::Act(WindowEvent event, const PointerState& pointer) {
  switch (event) {
    case WindowEvent::Left:
      return Step(-1000);
    case WindowEvent::Right:
      return Step(1000);
    case WindowEvent::ShiftLeft:
      return Step(-10000);
    case WindowEvent::ShiftRight:
      return Step(10000);
    case WindowEvent::Home:
      return Seek(0);
    case WindowEvent::Comma:
      if (clock_.paused()) Step(-kFrame);
      return;
    case WindowEvent::Period:
      if (clock_.paused()) Step(kFrame);
      return;
    case WindowEvent::KeyF:
      fullScreen_ = !fullScreen_;
      display_.window()->SetFullScreenDesktop(fullScreen_);
      return;
    case WindowEvent::KeyR:
      return Reload(true);
    case WindowEvent::KeyS:
      snapshotAsked_ = true;
      return;
    case WindowEvent::KeyT:
      overlayShown_ = !overlayShown_;
      return;
    case WindowEvent::Tab:
      stripShown_ = !stripShown_;
      return;
    case WindowEvent::BracketLeft:
      section_.in = shown_;
      if (section_.out <= section_.in) section_.out = std::max(length_, shown_ + 1000);
      return;
    case WindowEvent::BracketRight:
      section_.out = shown_;
      if (section_.in >= section_.out) section_.in = 0;
      return;
    case WindowEvent::KeyL:
      section_.on = !section_.on && section_.out > section_.in;
      return;
    case WindowEvent::Minus:
      if (speed_ > 0) SetSpeed(speed_ - 1);
      return;
    case WindowEvent::Equals:
      if (speed_ + 1 < std::size(kSpeeds)) SetSpeed(speed_ + 1);
      return;
    case WindowEvent::PointerDown:
    case WindowEvent::PointerUp:
    case WindowEvent::PointerMove:
    case WindowEvent::WheelUp:
    case WindowEvent::WheelDown:
      return Point(event, pointer);
    case WindowEvent::Escape:
    case WindowEvent::Close:
      quit_ = true;
      return;
    default:
      return;
  }
}

void Preview::WatchFolder() {
  if (!watch_) return;
  const auto now = std::chrono::steady_clock::now();
  // Each change restarts the wait: changes at 0, 100 and 200 ms lead to one build, at the first
  // pass from 350 ms on.
  if (watch_->Changed()) changedAt_ = now;
  if (changedAt_ && now - *changedAt_ >= kQuiet) {
    // Cleared before the build, so a failed one is not tried again until another change or R.
    changedAt_.reset();
    Reload(true);
  }
}

std::vector<std::string> Preview::OverlayLines() const {
  std::vector<std::string> lines;
  if (overlayShown_) {
    char frame[64];
    std::snprintf(frame, sizeof frame, "  frame %.1f ms", frameMilliseconds_);
    const std::optional<Tempo>& tempo = strip_.tempo();
    std::string state = ended_ ? "  end" : clock_.paused() ? "  paused" : "  playing";
    if (speed_ != kNormalSpeed) {
      state += std::string(" at ") + kSpeedNames[speed_] + " (music muted)";
    }
    if (section_.out > section_.in) {
      state += (section_.on ? "  loop " : "  loop off ") + FormatStartTime(section_.in) + "-" +
               FormatStartTime(section_.out);
    }
    lines.push_back(FormatStartTime(shown_) + (tempo ? " " + tempo->BarBeat(shown_) : "") + state +
                    frame);
    std::string layers;
    if (show_) {
      for (std::size_t i = limits::kLayers; i-- > 0;) {
        const Layer& layer = show_->layers()[i];
        if (!layer.active) continue;
        layers += (layers.empty() ? "" : ", ") + std::to_string(i) + " " +
                  EffectName(*layer.effect) + (layer.visible ? "" : " (hidden)");
      }
    }
    lines.push_back("layers: " + (layers.empty() ? std::string("none") : layers));
    if (!hover_.empty() && stripShown_) lines.push_back(hover_);
  }
  // A failure shows whether the overlay is on or not: the picture is no longer the sources'.
  std::istringstream failure(error_);
  for (std::string line; std::getline(failure, line);) lines.push_back("error: " + line);
  lines.insert(lines.end(), problems_.begin(), problems_.end());
  return lines;
}

void Preview::AfterFrame(std::int32_t t) {
  shown_ = t;
  const auto now = std::chrono::steady_clock::now();
  const double took = std::chrono::duration<double, std::milli>(now - lastFrame_).count();
  frameMilliseconds_ = frameMilliseconds_ == 0 ? took : frameMilliseconds_ * 0.9 + took * 0.1;
  lastFrame_ = now;
  // A frame in which no effect drew on the screen (after the show's end) would keep the last
  // one and the overlay drawn over it again: it is black instead.
  const RenderTarget& shown = show_->targets().Slot(0);
  if (shown.clearPending) {
    display_.device()->SetRenderTarget(shown.colorSurface.get(), shown.depthSurface.get());
    display_.device()->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
  }
  // The picture is taken before the overlay is drawn over it.
  if (std::exchange(snapshotAsked_, false)) {
    PngFrameWriter(options_.snapshots).Write(BackBufferLock(show_->targets()).pixels(), t);
    std::printf("%s\n", (fs::path(options_.snapshots) / FrameFileName(t)).c_str());
    std::fflush(stdout);
  }
  const RenderTarget& screen = show_->targets().Slot(0);
  overlay_->Draw(screen.colorSurface.get(), screen.depthSurface.get(), OverlayLines(),
                 [this](IDirect3DDevice8* device) {
                   if (!stripShown_) return;
                   const auto& parameters = display_.presentParameters();
                   strip_.Place(parameters.BackBufferWidth, parameters.BackBufferHeight);
                   strip_.Draw(device, shown_, section_);
                 });
}

bool Preview::IdlePass() {
  while (const auto event = display_.window()->Poll()) {
    Act(*event, display_.window()->Pointer());
    if (quit_) return false;
  }
  IDirect3DDevice8* device = display_.device();
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
  overlay_->Draw(nullptr, nullptr, OverlayLines());
  device->Present(nullptr, nullptr, nullptr, nullptr);
  std::this_thread::sleep_for(10ms);
  return true;
}

void Preview::Run() {
  lastFrame_ = std::chrono::steady_clock::now();
  while (!quit_) {
    if (loop_) {
      if (!loop_->Pass()) break;
    } else if (!IdlePass()) {
      break;
    }
    for (const auto& [event, pointer] : std::exchange(pending_, {})) Act(event, pointer);
    KeepInBounds();
    WatchFolder();
  }
}
