// The player: started without arguments in the folder that holds demo.dat, it plays the show
// from the mode dialog to the end and always returns 0.
#include <string>

#include "app/clock.h"
#include "app/display.h"
#include "app/frame_loop.h"
#include "app/load_interrupted.h"
#include "app/music.h"
#include "app/start_up.h"
#include "app/system_counter.h"
#include "platform/system/message_box.h"

int main() {
  Display& display = Display::Instance();
  if (!display.Init(ModeDialogView::Create())) return 0;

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
