/*
 * Implements the build command: it reads the options, packs a show folder into an archive while
 * drawing a progress bar, prints a summary, then checks the same folder and tells its problems.
 * RunBuild is reached through the registration object at the end, not by a direct call here.
 * Exceptions pass through to the caller.
 */
#include <cstdio>
#include <string>

#include "base/printable.h"
#include "tools/common/progress_bar.h"
#include "tools/demotool/pack_options.h"
#include "tools/demotool/tool_command.h"
#include "tools/show_build/show_build.h"
#include "tools/show_check/show_check.h"

namespace {

int RunBuild(Arguments& arguments) {
  const auto output = arguments.Option("--output", "-o");
  const PackOptions options = ReadPackOptions(arguments);
  const auto folder = arguments.Positionals({"SHOWDIR"});
  if (!output) throw UsageError("-o ARCHIVE is required");

  // Declared before progress, which is made from it, so the bar outlives its user.
  ProgressBar bar;
  const PackProgress progress = TerminalPackProgress(bar);
  std::vector<PackedEntry> entries;
  BuildShow(folder[0], *output, options, &entries, progress);
  // The bar's line has to end before the summary is printed, or both would share one line on a
  // terminal.
  bar.End();
  std::printf("%s: %zu entr%s from %s\n", output->c_str(), entries.size(),
              entries.size() == 1 ? "y" : "ies", folder[0].c_str());
  // Standard output is buffered, so without this flush the problems could appear ahead of the
  // summary when both streams go to the same place.
  std::fflush(stdout);
  // What check would say of the show, so that a build is never silent about what the player
  // will skip; the archive stands as asked.
  const std::string problems =
      PrintableMessage(CheckProblemsText(folder[0], CheckShow(*OpenShowContent(folder[0]))));
  std::fwrite(problems.data(), 1, problems.size(), stderr);
  // Problems found by the check do not change the status: the build itself succeeded if this line
  // is reached.
  return 0;
}

// Constructed during static initialization, before main uses the commands; the name here matches
// the build row of the table PrintOverview prints.
const RegisterToolCommand registration({
    .name = "build",
    .usage = "usage: demotool build SHOWDIR -o ARCHIVE [--level 1..5] [--threads N] [--scramble]\n"
             "Builds the show folder SHOWDIR into ARCHIVE, with no build file:\n"
             "  timeline.txt        becomes demo.script      (the script text format)\n"
             "  textures.txt        becomes textures.script  (the texture list text format)\n"
             "  NAME.scene.json     becomes NAME.scene, at the same place in the folder\n"
             "  *.obj               models for the scenes; not packed\n"
             "  *.ogg .wav .flac .mp3  music, copied beside ARCHIVE\n"
             "  anything else       packed under its path in the folder\n"
             "Names starting with . and backups ending in ~ are left out. A mistake is reported\n"
             "with its file and line, and leaves an earlier ARCHIVE as it was. What `demotool\n"
             "check` finds at fault is told on standard error once the archive is written.\n\n"
             "  -o, --output ARCHIVE  the archive to write (replaced only once it is complete)\n"
             "  --level N             compression from 1 (fastest) to 5 (smallest); default 3\n"
             "  --threads N           pack on N threads (default: every processor)\n"
             "  --scramble            scramble the archive the way the player expects demo.dat\n\n"
             "Entries are dated by their files, or all by SOURCE_DATE_EPOCH when it is set.\n",
    .run = RunBuild,
});

}  // namespace
