#include <cstdio>
#include <filesystem>
#include <string>

#include "base/printable.h"
#include "tools/common/archive_input.h"
#include "tools/demotool/tool_command.h"
#include "tools/show_build/show_folder.h"
#include "tools/show_check/show_check.h"

namespace {

int RunCheck(Arguments& arguments) {
  const auto path = arguments.Positionals({"SHOWDIR|ARCHIVE"});
  // An archive is refused here as list refuses it, with the system's reason, rather than with
  // the player's texts.
  if (!IsShowFolder(path[0])) {
    std::error_code error;
    OpenArchive(std::filesystem::is_directory(path[0], error) ? path[0] + "/demo.dat" : path[0]);
  }
  const CheckReport report = CheckShow(*OpenShowContent(path[0]));
  // Both quote the show's texts; every one of them passes the one escaping rule here too.
  const std::string listing = PrintableMessage(CheckListingText(report));
  const std::string problems = PrintableMessage(CheckProblemsText(path[0], report));
  std::fwrite(listing.data(), 1, listing.size(), stdout);
  std::fflush(stdout);
  std::fwrite(problems.data(), 1, problems.size(), stderr);
  return report.HasErrors() ? 1 : 0;
}

const RegisterToolCommand registration({
    .name = "check",
    .usage =
        "usage: demotool check SHOWDIR|ARCHIVE\n"
        "Reads a show folder (compiled in memory), a folder holding demo.dat or an archive,\n"
        "and prints every record of its script as the player runs it, with the parameters by\n"
        "name, when each effect starts and ends, and the show's length. Then, on standard\n"
        "error, every problem: an unknown effect, a scene, picture or text missing from the\n"
        "archive, music missing beside it, a target used before it is made, a layer hidden\n"
        "for good, and the records the player skips.\n\n"
        "Exit status 1 when there are errors (the load fails, or the show never ends), 0 when\n"
        "there are only warnings or none.\n",
    .run = RunCheck,
});

}  // namespace
