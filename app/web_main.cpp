// The player in a browser. The page calls main with the arguments of its query once the show's
// files are in place:
//   --at MS [--size WxH]  the picture at show time MS, off screen and without the dialog, on the
//                         same exact seek as demo-capture's; the page receives it as a PNG
//   --from MS --to MS [--size WxH]
//                         every picture from..to at 50 a second read back and dropped, as
//                         demo-capture --no-write does, for the benchmark; the page receives
//                         the frames per second
//   (nothing)             fills the page's "Choose Mode" form; the page calls demo_ok() on OK,
//                         demo_adapter_changed() when another adapter is picked
// Frames are the browser's: each is one pass of the frame loop.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/frame_loop.h"
#include "app/mode_dialog.h"
#include "app/settings_store.h"
#include "app/show_seek.h"
#include "app/start_up.h"
#include "platform/system/message_box.h"
#include "platform/system/performance_counter.h"
#include "platform/web/page.h"
#include "stage/clock.h"
#include "stage/display.h"
#include "stage/load_interrupted.h"
#include "stage/music.h"
#include "stage/system_counter.h"

namespace {

// The clock of the pictures: the time of the one drawn now, which pausing does not move.
class PictureClock final : public ShowClock {
 public:
  void Start() override {}
  std::int32_t Now() override { return time; }
  void TogglePause() override {}

  std::int32_t time = 0;
};

// Loads the show for a display already made; the failure's text in a box, and false, when it
// does not load.
bool Load(Timeline& timeline) {
  std::string error;
  try {
    error = LoadShow(timeline);
  } catch (const LoadInterrupted&) {
    ShutDownShow();
    return false;
  }
  if (error.empty()) return true;
  Display::Instance().Shutdown();
  MessageBoxA(nullptr, error.c_str(), "Error loading script", MB_SYSTEMMODAL | MB_ICONERROR);
  return false;
}

// Reads the drawn picture back, as demo-capture does, and hands it to use when given.
void ReadBack(void (*use)(const std::uint32_t*, UINT, UINT, UINT)) {
  IDirect3DSurface8* back = RenderTargets::Instance().Slot(0).colorSurface.get();
  D3DSURFACE_DESC desc;
  D3DLOCKED_RECT locked;
  if (!back || FAILED(back->GetDesc(&desc)) ||
      FAILED(back->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
    return;
  }
  if (use) {
    use(static_cast<const std::uint32_t*>(locked.pBits), desc.Width, desc.Height,
        static_cast<UINT>(locked.Pitch / 4));
  }
  back->UnlockRect();
}

// Off screen, the show loaded and brought to from; then a picture for every 20 ms up to to, each
// read back and handed to use.
void RenderSpan(std::int32_t from, std::int32_t to, UINT width, UINT height,
                void (*use)(const std::uint32_t*, UINT, UINT, UINT)) {
  Display& display = Display::Instance();
  if (!display.direct3d() || !display.InitOffScreen(width, height)) return page::ShowEnded();
  Timeline timeline;
  if (!Load(timeline)) return page::ShowEnded();
  // demo-capture's seek at its default rate, whose steps the pictures below take.
  const SeekDrawing drawing{display, RenderTargets::Instance(), LayerTable::Instance(), 50};
  SeekShow(timeline, Music::Instance(), from, &drawing);
  std::int64_t frequency = 0, start = 0, end = 0;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  PictureClock clock;
  FrameLoop loop(timeline, clock, display, RenderTargets::Instance(), LayerTable::Instance());
  loop.onFrameDrawn = [use](std::int32_t) { ReadBack(use); };
  int frames = 0;
  for (clock.time = from; clock.time <= to && loop.Pass(); clock.time += 20) ++frames;
  QueryPerformanceCounter(&end);
  if (frames > 1 && end > start) {
    page::ShowFrameRate(frames * static_cast<double>(frequency) / static_cast<double>(end - start));
  }
  ShutDownShow();
  page::ShowEnded();
}

// The show, kept from frame to frame: its load a frame at a time (the loading bar shows), then
// its frames.
struct Show {
  Timeline timeline;
  std::optional<ShowLoad> load;
  SystemCounter counter;
  std::optional<Clock> clock;
  std::optional<FrameLoop> loop;

  bool Pass() {
    if (loop) return loop->Pass();
    try {
      if (load->Pass()) return true;
    } catch (const LoadInterrupted&) {
      return false;
    }
    const std::string failure = load->failure();
    load.reset();
    if (!failure.empty()) {
      // Shut down first, so that the message is not hidden behind the full-screen canvas.
      Display::Instance().Shutdown();
      MessageBoxA(nullptr, failure.c_str(), "Error loading script", MB_SYSTEMMODAL | MB_ICONERROR);
      return false;
    }
    // Without sound the show runs silent on the counter clock.
    Music::Instance().Init();
    clock.emplace(counter, Music::Instance());
    clock->Start();
    loop.emplace(timeline, *clock, Display::Instance(), RenderTargets::Instance(),
                 LayerTable::Instance());
    loop->onFrameDrawn = [](std::int32_t time) { page::FrameDrawn(time); };
    return true;
  }
};

void Play(const ModeChoice& choice) {
  if (!Display::Instance().Init(choice)) return page::ShowEnded();
  auto show = std::make_shared<Show>();
  show->load.emplace(show->timeline);
  page::RunEachFrame([show] { return show->Pass(); },
                     [show] {
                       ShutDownShow();
                       page::ShowEnded();
                     });
}

// The dialog's state between the page's calls.
struct Dialog {
  PageModeControls controls;
  SettingsStore settings;
  ModeChoice choice;
  std::optional<ModeDialog> logic;
};

Dialog& TheDialog() {
  static Dialog dialog;
  return dialog;
}

}  // namespace

extern "C" void demo_adapter_changed() {
  if (TheDialog().logic) TheDialog().logic->OnAdapterChanged();
}

// OK: 1 when the show starts, 0 when the dialog stays open (an adapter without modes).
extern "C" int demo_ok() {
  Dialog& dialog = TheDialog();
  if (!dialog.logic || !dialog.logic->OnOk()) return 0;
  page::KeepFile(dialog.settings.path());
  dialog.logic.reset();
  Play(dialog.choice);
  return 1;
}

int main(int argc, char** argv) {
  std::optional<std::int32_t> at, from, to;
  UINT width = 640, height = 480;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view name = argv[i];
    const auto time = static_cast<std::int32_t>(std::strtol(argv[i + 1], nullptr, 10));
    if (name == "--at") at = time;
    if (name == "--from") from = time;
    if (name == "--to") to = time;
    if (name == "--size") std::sscanf(argv[i + 1], "%ux%u", &width, &height);
  }
  if (at) {
    RenderSpan(*at, *at, width, height, page::ShowPicture);
    return 0;
  }
  if (from && to) {
    RenderSpan(*from, *to, width, height, nullptr);
    return 0;
  }
  Display& display = Display::Instance();
  // Without WebGL the display has told the user already.
  if (!display.direct3d()) {
    page::ShowEnded();
    return 0;
  }
  Dialog& dialog = TheDialog();
  dialog.logic.emplace(*display.direct3d(), dialog.settings, dialog.controls, dialog.choice);
  dialog.logic->OnInitDialog();
  return 0;
}
