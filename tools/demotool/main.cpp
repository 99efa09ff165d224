// demotool runs the archive commands itself and hands every other command, which needs the
// engine, to demotool-show beside its executable, so that the archive commands start without
// loading the engine's libraries.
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

// Replaces this process, so the command's streams, exit status and signals are its own.
int RunInShowProgram(char** argv) {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    std::fprintf(stderr, "demotool: cannot find its own executable to run %s: %s\n", kShowProgram,
                 error.message().c_str());
    return 1;
  }
  const std::string program = (self.parent_path() / kShowProgram).string();
  argv[0] = const_cast<char*>(program.c_str());
  execv(program.c_str(), argv);
  std::fprintf(stderr, "demotool: cannot run %s, which holds the command '%s': %s\n",
               program.c_str(), argv[1], SystemReason(errno).c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) { return RunToolCommandLine(argc, argv, RunInShowProgram); }
