// demo-preview: the author's window on a show, which seeks and builds the show again as its
// files change.
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system/stop_signals.h"
#include "platform/window.h"
#include "tools/common/file_io.h"
#include "tools/common/tool_main.h"
#include "tools/preview/preview.h"

namespace {

// The keys, steps and speeds named here are written out by hand: a change to Preview::Act, kSpeeds
// or kFrame needs one in this text too.
constexpr std::string_view kUsage =
    "usage: demo-preview SHOWDIR [--from MS] [--size WxH] [--paused] [--fullscreen]\n"
    "                    [--snapshots DIR]\n"
    "Plays the show folder SHOWDIR (or a folder holding a built demo.dat) in a window, from\n"
    "MS milliseconds on, and builds it again whenever one of its files changes: the new show\n"
    "takes over at the same time. A show that fails to build or load leaves the last good one\n"
    "playing, with the failure on the screen and on standard error.\n\n"
    "  --from MS        the show time to start at (default 0)\n"
    "  --size WxH       the picture's size (default 960x540); the window scales it\n"
    "  --paused         start paused\n"
    "  --fullscreen     start full screen\n"
    "  --snapshots DIR  where S writes pictures (default: the current folder)\n\n"
    "Keys: Space pauses and resumes; Left and Right go 1 s back and forward, with Shift\n"
    "10 s; Home goes to 0; comma and period step one frame (20 ms) while paused; [ and ] mark\n"
    "a loop at the play head and L turns it on and off; - and = step the speed through 1/4,\n"
    "1/2, 1 and 2 (music muted but at 1); Tab shows or hides the timeline strip; F toggles\n"
    "full screen; R builds the show again; T shows or hides the time, frame time and active\n"
    "layers; S writes the picture as DIR/frame_<MS>.png; Esc or closing the window quits.\n"
    "On the strip: click or drag to seek (Ctrl: to the nearest beat), Shift-drag to mark a\n"
    "loop, the wheel to zoom; the pointer over a bar names its effect and line.\n";

// An option that is not given leaves the default PreviewOptions holds, except snapshots, which
// always gets its value here.
PreviewOptions Parse(Arguments& arguments) {
  PreviewOptions options;
  // The limits passed are those of a non-negative std::int32_t, the type Preview keeps show times
  // in; the largest is a little under 25 days.
  if (const auto from = arguments.Option("--from"))
    options.from = static_cast<std::int32_t>(ParseNumber(*from, 0, INT32_MAX, "--from"));
  if (const auto size = arguments.Option("--size")) {
    const PictureSize picture = ParsePictureSize(*size, 16);
    options.width = picture.width;
    options.height = picture.height;
  }
  options.paused = arguments.Flag("--paused");
  options.fullScreen = arguments.Flag("--fullscreen");
  // Still relative at this point. Preview's constructor makes it absolute before Load changes the
  // current folder to the show's, so that pictures land where the tool was started.
  options.snapshots = arguments.Option("--snapshots").value_or(".");
  options.folder = arguments.Positionals({"SHOWDIR"})[0];
  CheckFolder(options.folder);
  return options;
}

}  // namespace

// The arguments are dealt with before the screen is looked for, and the screen before Preview's
// constructor opens its window.
int main(int argc, char** argv) {
  return RunToolMain("demo-preview", kUsage, argc, argv, [](Arguments& arguments) {
    const PreviewOptions options = Parse(arguments);
    // Without a screen SDL would open the window on its screenless driver, where the show
    // plays unseen for ever.
    if (const std::string why = NativeWindow::WhyNoScreen(); !why.empty()) {
      throw std::runtime_error("no screen to show the preview on: " + why);
    }
    // SIGHUP too ends the preview as closing its window does.
    CatchStopSignals();
    // The constructor also loads the show and seeks to options.from. A show that fails to load
    // does not throw here: Load keeps the message for the overlay, and the window stays up so that
    // R or a changed file can build the show again. A folder or window that cannot be opened does
    // throw.
    Preview preview(options);
    // Returns once Esc, a closed window or the frame loop ends the preview; if the first load was
    // interrupted, quit_ is already set and no frame is run.
    preview.Run();
    return 0;
  });
}
