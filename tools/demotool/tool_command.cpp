/*
 * Keeps the commands linked into the program and runs the one that the first argument names.
 * Static registrations fill the map before main looks anything up. Help and version are answered
 * first, then commands held here, then those left to runElsewhere; anything else is a usage error.
 */
#include "tools/demotool/tool_command.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>
#include <string>
#include <vector>

#include "base/printable.h"
#include "tools/common/output_file.h"
#include "tools/common/tool_main.h"
#include "tools/demotool/command_table.h"

namespace {

// A local static is built on first use, so registrations from other files find it ready whatever
// order their static objects are initialised in. The keys only view the names, which must outlive
// the map, as string literals do.
std::map<std::string_view, ToolCommand>& Commands() {
  static std::map<std::string_view, ToolCommand> commands;
  return commands;
}

}  // namespace

void ToolCommands::Register(const ToolCommand& command) {
  // A command missing from the table would be unreachable; every run of the program says so.
  if (!IsCommand(command.name)) {
    std::fprintf(stderr, "demotool: the command '%.*s' is not in the command table\n",
                 static_cast<int>(command.name.size()), command.name.data());
    std::abort();
  }
  // A second command of the same name replaces the first.
  Commands()[command.name] = command;
}

const ToolCommand* ToolCommands::Find(std::string_view name) {
  const auto found = Commands().find(name);
  return found == Commands().end() ? nullptr : &found->second;
}

int RunToolCommandLine(int argc, char** argv, int (*runElsewhere)(char** argv)) {
  IgnoreFileSizeSignal();
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  if (arguments.empty() || arguments[0] == "--help" || arguments[0] == "-h") {
    PrintOverview(arguments.empty() ? stderr : stdout);
    return FinishStandardOutput("demotool", arguments.empty() ? 1 : 0);
  }
  if (arguments[0] == "--version") {
    std::fputs(VersionText("demotool").c_str(), stdout);
    return FinishStandardOutput("demotool", 0);
  }
  const ToolCommand* command = ToolCommands::Find(arguments[0]);
  // With a null runElsewhere, a command that is in the table but not held here is reported as
  // unknown.
  if (command == nullptr && IsCommand(arguments[0]) && runElsewhere != nullptr) {
    return runElsewhere(argv);
  }
  if (command == nullptr) {
    const std::string word = Printable(arguments[0]);
    // "-x" is called an option, a lone "-" a command.
    const bool option = word.size() > 1 && word[0] == '-';
    std::fputs(
        UsageErrorText("demotool", (option ? "unknown option '" : "unknown command '") + word + "'")
            .c_str(),
        stderr);
    return 1;
  }
  const std::string program = "demotool " + std::string(command->name);
  Arguments rest(std::span<const std::string_view>(arguments).subspan(1));
  return FinishStandardOutput("demotool", RunProgram(program, command->usage, rest, command->run));
}
