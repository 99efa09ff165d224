// demo-capture: renders a show frame by frame to pictures, without the dialog and without real
// time.
#include <unistd.h>

#include <cstdio>
#include <string_view>
#include <vector>

#include "tools/capture/capture.h"
#include "tools/common/output_file.h"
#include "tools/common/tool_main.h"

namespace {

// The defaults named in this text are written by hand, so a change to CaptureOptions or
// kDefaultCaptureFps has to be repeated here.
constexpr std::string_view kUsage =
    "usage: demo-capture [--dir DIR] [--size WxH] [--fps N] [--at MS]... [--from MS --to MS]\n"
    "                    --out OUTDIR\n"
    "       demo-capture [--dir DIR] [--size WxH] [--fps N] [--from MS --to MS]\n"
    "                    --video FILE.mp4\n"
    "       demo-capture [--dir DIR] [--size WxH] [--fps N] [--at MS]... [--from MS --to MS]\n"
    "                    --no-write [--trace FILE]\n"
    "Renders the show in DIR (default: the current folder: a built show, or a show folder\n"
    "that is built first) off screen and writes\n"
    "OUTDIR/frame_<MS>.png (MS zero-padded to 7 digits) of the whole back buffer, or a\n"
    "video of the pictures with the show's music (H.264 and AAC, through ffmpeg).\n\n"
    "  --size WxH     back-buffer size (default 640x480; even for a video)\n"
    "  --fps N        pictures per second of show time (default 50)\n"
    "  --at MS        write the picture at this time; the clock stops there exactly (repeatable)\n"
    "  --from, --to   write every picture in this span of milliseconds\n"
    "  --out OUTDIR   the folder for the pictures\n"
    "  --video FILE   the video file; its extension chooses the container (.mp4, .mkv, ...)\n"
    "  --no-write     read every picture back but write none (for timing the frames)\n"
    "  --trace FILE   record what the graphics layer hands OpenGL, for the frames\n"
    "                 benchmark (bench/frames.sh) to replay\n"
    "Without --at, --from and --to every picture of the whole show is written. The capture\n"
    "stops at the end of the show or after the last time asked for. A video is the show as\n"
    "the player plays it: its pictures follow the player's clock, which jumps with each music\n"
    "command, and its sound is the music as the player decodes it; it ends before the first\n"
    "picture past --to, and is written whole or not at all.\n";

// Reads every option first and checks afterwards how they combine, so the checks do not depend on
// the order on the command line. A combination that cannot be rendered ends in a UsageError before
// any capture starts.
CaptureOptions Parse(Arguments& arguments) {
  CaptureOptions options;
  options.folder = arguments.Option("--dir").value_or(".");
  if (const auto size = arguments.Option("--size")) {
    const PictureSize picture = ParsePictureSize(*size, 1);
    options.width = picture.width;
    options.height = picture.height;
  }
  // Show time counts whole milliseconds, so 1000 is the finest rate at which every picture has a
  // time of its own; the default of 50 gives one every 20 ms.
  if (const auto fps = arguments.Option("--fps"))
    options.fps = static_cast<int>(ParseNumber(*fps, 1, 1000, "--fps"));
  // Each pass has to use up one --at, as the loop ends only when none is left. The set sorts the
  // times and drops repeats: 500, 100, 500 becomes 100, 500.
  while (const auto at = arguments.Option("--at")) {
    options.at.insert(static_cast<std::int32_t>(ParseNumber(*at, 0, INT32_MAX, "--at")));
  }
  if (const auto from = arguments.Option("--from"))
    options.from = static_cast<std::int32_t>(ParseNumber(*from, 0, INT32_MAX, "--from"));
  if (const auto to = arguments.Option("--to"))
    options.to = static_cast<std::int32_t>(ParseNumber(*to, 0, INT32_MAX, "--to"));
  // Equal times pass and ask for a span of a single moment; 2000 to 1000 is refused. With only one
  // of the two given there is nothing to compare.
  if (options.from && options.to && *options.from > *options.to) {
    throw UsageError("--from " + std::to_string(*options.from) + " is after --to " +
                     std::to_string(*options.to));
  }
  // An empty name counts as an option not given in the checks below.
  options.out = arguments.Option("--out").value_or("");
  options.video = arguments.Option("--video").value_or("");
  options.discard = arguments.Flag("--no-write");
  options.trace = arguments.Option("--trace").value_or("");
  arguments.Positionals({}, 0);
  // Exactly one destination must remain. Without --no-write, the two names being equally empty
  // means that both or neither of --out and --video were given, and both cases are refused.
  if (options.discard) {
    if (!options.out.empty() || !options.video.empty()) {
      throw UsageError("--no-write takes neither --out nor --video");
    }
  } else if (options.out.empty() == options.video.empty()) {
    throw UsageError("give --out or --video");
  }
  if (!options.video.empty()) {
    // A video has pictures at a steady rate, and its colour format halves both sides.
    if (!options.at.empty()) throw UsageError("--at does not combine with --video");
    // Only a video has this limit: 641x480 is refused here but accepted for PNG pictures.
    if (options.width % 2 != 0 || options.height % 2 != 0) {
      throw UsageError("a video needs an even width and height");
    }
  }
  // Progress is meant for a terminal, so it stays off when standard error goes to a file or a
  // pipe.
  options.progress = ::isatty(STDERR_FILENO) != 0;
  return options;
}

}  // namespace

// Parse runs inside the lambda, so that its UsageError is thrown within RunToolMain, which holds
// the usage text. The resulting status is an argument of FinishStandardOutput, so the whole
// capture is over before that function begins.
int main(int argc, char** argv) {
  IgnoreFileSizeSignal();
  return FinishStandardOutput(
      "demo-capture", RunToolMain("demo-capture", kUsage, argc, argv, [](Arguments& arguments) {
        return RunCapture(Parse(arguments));
      }));
}
