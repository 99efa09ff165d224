// demotool runs the archive commands itself and hands every other command, which needs the
// engine, to demotool-show, so that the archive commands start without loading the engine's
// libraries. demotool-show sits beside demotool in the build folder, and in the helpers' folder
// (DEMO_HELPER_FROM_BIN, relative to the programs' folder) once installed; both are found from
// demotool's own place, so an installed tree works wherever it is unpacked.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "tools/common/file_io.h"
#include "tools/demotool/tool_command.h"

namespace {

constexpr char kShowProgram[] = "demotool-show";

// Tries the build folder's place, then the installed one.
int RunInShowProgram(char** argv) {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    std::fprintf(stderr, "demotool: cannot find its own executable to run %s: %s\n", kShowProgram,
                 error.message().c_str());
    return 1;
  }
  const std::string beside = (self.parent_path() / kShowProgram).string();
  const std::string installed =
      (self.parent_path() / DEMO_HELPER_FROM_BIN / kShowProgram).lexically_normal().string();
  // execv replaces this process, so the command's streams, exit status and signals are its own.
  std::string tried;
  for (const std::string& program : {beside, installed}) {
    tried = program;
    argv[0] = const_cast<char*>(program.c_str());
    execv(program.c_str(), argv);
    if (errno != ENOENT) break;
  }
  const int reason = errno;
  const std::string where = reason == ENOENT ? beside + " (nor " + installed + ")" : tried;
  std::fprintf(stderr, "demotool: cannot run %s, which holds the command '%s': %s\n", where.c_str(),
               argv[1], SystemReason(reason).c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) { return RunToolCommandLine(argc, argv, RunInShowProgram); }
