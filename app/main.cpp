// The player: started in the folder that holds demo.dat, it plays the show from the mode dialog
// to the end and always returns 0. Of its arguments only --help and --version mean anything;
// every other one is ignored, as the player has always done.
#include <cstdio>
#include <string>
#include <string_view>

#include "app/frame_loop.h"
#include "app/mode_dialog.h"
#include "app/start_up.h"
#include "platform/dialog/dialog_message_box.h"
#include "platform/system/message_box.h"
#include "platform/system/stop_signals.h"
#include "project_version.h"
#include "stage/clock.h"
#include "stage/display.h"
#include "stage/load_interrupted.h"
#include "stage/music.h"
#include "stage/system_counter.h"

namespace {

constexpr std::string_view kUsage =
    "usage: demo-player\n"
    "Plays the show in demo.dat of the current folder, full screen in the display mode\n"
    "chosen in the Choose Mode dialog, with the music files beside it. Space pauses and\n"
    "resumes, Esc ends the show. Arguments other than these are ignored:\n\n"
    "  --help     print this and end\n"
    "  --version  print the version and end\n\n"
    "To make a show, see demotool build, demotool check and demo-preview in the README.\n";

// The text asked for by the first --help or --version, if any.
std::string Answer(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--help") return std::string(kUsage);
    if (argument == "--version") return std::string("demo-player ") + kProjectVersion + "\n";
  }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  if (const std::string answer = Answer(argc, argv); !answer.empty()) {
    std::fwrite(answer.data(), 1, answer.size(), stdout);
    return 0;
  }
  // Before anything starts: SIGINT, SIGTERM and SIGHUP end the player at every stage with
  // status 0, as Esc does, and its boxes are the dialog's, which those signals close.
  CatchStopSignals();
  ShowMessageBoxesWith(ShowDialogMessageBox);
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
