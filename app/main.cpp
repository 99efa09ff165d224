// The player: started without arguments in the folder that holds demo.dat, it plays the show
// from the mode dialog to the end and always returns 0.
#include <string>

#include "app/frame_loop.h"
#include "app/mode_dialog.h"
#include "app/start_up.h"
#include "platform/system/message_box.h"
#include "stage/clock.h"
#include "stage/display.h"
#include "stage/load_interrupted.h"
#include "stage/music.h"
#include "stage/system_counter.h"

int main() {
  Display& display = Display::Instance();
  // Without Direct3D the display has told the user already.
  if (!display.direct3d()) return 0;
  // The dialog's window goes only once the show's window is up, so that the keys that closed the
  // dialog still find a window until then.
  {
    const auto view = ModeDialogView::Create();
    const auto choice = RunModeDialog(*display.direct3d(), view.get());
    if (!choice || !display.Init(*choice)) return 0;
  }

  Timeline timeline;
  std::string error;
  try {
    error = LoadShow(timeline);
  } catch (const LoadInterrupted&) {
    ShutDownShow();
    return 0;
  }
  if (!error.empty()) {
    // Shut down first, so that the message is not hidden behind the full-screen window.
    display.Shutdown();
    MessageBoxA(nullptr, error.c_str(), "Error loading script", MB_SYSTEMMODAL | MB_ICONERROR);
    return 0;
  }

  // Without sound the show runs silent on the counter clock.
  Music::Instance().Init();
  SystemCounter counter;
  Clock clock(counter, Music::Instance());
  clock.Start();
  FrameLoop loop(timeline, clock, display, RenderTargets::Instance(), LayerTable::Instance());
  while (loop.Pass()) {
  }
  ShutDownShow();
  return 0;
}
