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
#include "platform/sound/sound_library.h"
#include "stage/load_interrupted.h"
#include "tools/capture/back_buffer.h"
#include "tools/capture/frame_writer.h"
#include "tools/script_text/script_compiler.h"
#include "tools/show_check/show_check.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

constexpr std::int32_t kFrame = 20;  // one frame at 50 frames a second
// Editors write a file in several steps; the build waits until the folder has been quiet.
constexpr auto kQuiet = 150ms;

// The registered name of an effect: its class bears it.
std::string EffectName(const Effect& effect) {
  int status = 0;
  char* name = abi::__cxa_demangle(typeid(effect).name(), nullptr, nullptr, &status);
  std::string text = status == 0 && name != nullptr ? name : typeid(effect).name();
  std::free(name);
  return text;
}

}  // namespace

Preview::Preview(const PreviewOptions& options)
    : options_(options),
      source_(fs::absolute(options.folder).lexically_normal().string()),
      showFolder_(IsShowFolder(options.folder)),
      music_(SoundLibrary::Instance()) {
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
    loop_->onOtherEvent = [this](WindowEvent event) { pending_.push_back(event); };
    loop_->onFrameDrawn = [this](std::int32_t t) { AfterFrame(t); };
    error_.clear();
    CheckSources();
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
    for (const CheckProblem& problem : CheckShow(*OpenShowContent(source_)).problems) {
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

void Preview::Reload(bool rebuild) {
  const std::int32_t t = shown_;
  if (Load(rebuild)) {
    shown_ = 0;
    Seek(t);
  }
}

void Preview::Seek(std::int32_t t) {
  // A show only goes forward: going back loads it again from its archive.
  if (show_ && t < shown_ && !Load(false)) return;
  if (show_) SeekShow(show_->timeline(), music_, t);
  clock_.Seek(t);
  if (clock_.paused()) music_.SetPaused(true);
  shown_ = t;
}

void Preview::Act(WindowEvent event) {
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
  if (watch_->Changed()) changedAt_ = now;
  if (changedAt_ && now - *changedAt_ >= kQuiet) {
    changedAt_.reset();
    Reload(true);
  }
}

std::vector<std::string> Preview::OverlayLines() const {
  std::vector<std::string> lines;
  if (overlayShown_) {
    char frame[64];
    std::snprintf(frame, sizeof frame, "  frame %.1f ms", frameMilliseconds_);
    lines.push_back(FormatStartTime(shown_) + (clock_.paused() ? "  paused" : "  playing") + frame);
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
  // The picture is taken before the overlay is drawn over it.
  if (std::exchange(snapshotAsked_, false)) {
    PngFrameWriter(options_.snapshots).Write(BackBufferLock(show_->targets()).pixels(), t);
    std::printf("%s\n", (fs::path(options_.snapshots) / FrameFileName(t)).c_str());
    std::fflush(stdout);
  }
  const RenderTarget& screen = show_->targets().Slot(0);
  overlay_->Draw(screen.colorSurface.get(), screen.depthSurface.get(), OverlayLines());
}

bool Preview::IdlePass() {
  while (const auto event = display_.window()->Poll()) {
    Act(*event);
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
    for (const WindowEvent event : std::exchange(pending_, {})) Act(event);
    WatchFolder();
  }
}
