#include "tools/demotool/tool_command.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>
#include <string>
#include <vector>

#include "tools/common/output_file.h"
#include "tools/demotool/command_table.h"

namespace {

std::map<std::string_view, ToolCommand>& Commands() {
  static std::map<std::string_view, ToolCommand> commands;
  return commands;
}

int Run(const ToolCommand& command, Arguments& arguments) {
  const std::string name(command.name);
  try {
    if (arguments.Flag("--help", "-h")) {
      std::fwrite(command.usage.data(), 1, command.usage.size(), stdout);
      return 0;
    }
    return command.run(arguments);
  } catch (const UsageError& error) {
    std::fprintf(stderr, "demotool %s: %s\n\n%.*s", name.c_str(), error.what(),
                 static_cast<int>(command.usage.size()), command.usage.data());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "demotool %s: %s\n", name.c_str(), error.what());
  }
  return 1;
}

}  // namespace

void ToolCommands::Register(const ToolCommand& command) {
  // A command missing from the table would be unreachable; every run of the program says so.
  if (!IsCommand(command.name)) {
    std::fprintf(stderr, "demotool: the command '%.*s' is not in the command table\n",
                 static_cast<int>(command.name.size()), command.name.data());
    std::abort();
  }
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
  const ToolCommand* command = ToolCommands::Find(arguments[0]);
  if (command == nullptr && IsCommand(arguments[0]) && runElsewhere != nullptr) {
    return runElsewhere(argv);
  }
  if (command == nullptr) {
    std::fprintf(stderr, "demotool: unknown command '%.*s'\n\n",
                 static_cast<int>(arguments[0].size()), arguments[0].data());
    PrintOverview(stderr);
    return 1;
  }
  Arguments rest(std::span<const std::string_view>(arguments).subspan(1));
  return FinishStandardOutput("demotool", Run(*command, rest));
}
