/*
 * Holds demotool's command table and its main function. Each command registers itself during
 * static initialization, before main looks up the first argument and passes the remaining ones to
 * the command found. Run turns exceptions into messages and status 1, and FinishStandardOutput has
 * the last word on the status of a command that ran.
 */
#include <cstdio>
#include <exception>
#include <map>
#include <string>
#include <vector>

#include "tools/common/output_file.h"
#include "tools/demotool/tool_command.h"

namespace {

std::map<std::string_view, ToolCommand>& Commands() {
  // Made on first use, because commands register from other source files, whose static objects are
  // constructed in no fixed order.
  static std::map<std::string_view, ToolCommand> commands;
  return commands;
}

void PrintOverview(std::FILE* out) {
  std::fprintf(out,
               "usage: demotool COMMAND [OPTIONS] ...\n"
               "Packs, lists, extracts and compiles the data of a demo show.\n\n"
               "Commands:\n");
  for (const ToolCommand* command : ToolCommands::All()) {
    std::fprintf(out, "  %-12.*s %.*s\n", static_cast<int>(command->name.size()),
                 command->name.data(), static_cast<int>(command->summary.size()),
                 command->summary.data());
  }
  std::fprintf(out, "\nRun 'demotool COMMAND --help' for the options of a command.\n");
}

}  // namespace

// A second command of the same name replaces the first. The key is a view, so the name's
// characters must outlive the table, as string literals do.
void ToolCommands::Register(const ToolCommand& command) { Commands()[command.name] = command; }

const ToolCommand* ToolCommands::Find(std::string_view name) {
  const auto found = Commands().find(name);
  return found == Commands().end() ? nullptr : &found->second;
}

// Ordered by name, as the map is. The pointers lead into the map and stay valid when more commands
// are added.
std::vector<const ToolCommand*> ToolCommands::All() {
  std::vector<const ToolCommand*> all;
  for (const auto& [name, command] : Commands()) all.push_back(&command);
  return all;
}

namespace {

int Run(const ToolCommand& command, Arguments& arguments) {
  const std::string name(command.name);
  try {
    // Handled before the command runs, so each command has --help without providing it, even
    // beside otherwise incomplete arguments.
    if (arguments.Flag("--help", "-h")) {
      std::fwrite(command.usage.data(), 1, command.usage.size(), stdout);
      return 0;
    }
    return command.run(arguments);
  } catch (const UsageError& error) {
    // The usage is printed for a mistake in the command line only; other failures get just their
    // message.
    std::fprintf(stderr, "demotool %s: %s\n\n%.*s", name.c_str(), error.what(),
                 static_cast<int>(command.usage.size()), command.usage.data());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "demotool %s: %s\n", name.c_str(), error.what());
  }
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Set before any output is opened, so that a write over the limit fails and its temporary file
  // is removed.
  IgnoreFileSizeSignal();
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  if (arguments.empty() || arguments[0] == "--help" || arguments[0] == "-h") {
    // Help that was asked for goes to standard output with status 0; a missing command is a
    // mistake, with standard error and status 1.
    PrintOverview(arguments.empty() ? stderr : stdout);
    return FinishStandardOutput("demotool", arguments.empty() ? 1 : 0);
  }
  const ToolCommand* command = ToolCommands::Find(arguments[0]);
  if (command == nullptr) {
    std::fprintf(stderr, "demotool: unknown command '%.*s'\n\n",
                 static_cast<int>(arguments[0].size()), arguments[0].data());
    PrintOverview(stderr);
    return 1;
  }
  // Drops the command's name, which would otherwise count as a positional argument.
  Arguments rest(std::span<const std::string_view>(arguments).subspan(1));
  // A command that returned 0 still ends with 1 when its buffered output cannot be written.
  return FinishStandardOutput("demotool", Run(*command, rest));
}
