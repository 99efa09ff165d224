#pragma once

#include <span>
#include <string_view>

#include "tools/common/arguments.h"

// One command of demotool ("list", "extract", ...). Each registers itself from its own file
// through a static RegisterToolCommand; its summary is in the command table.
struct ToolCommand {
  std::string_view name;
  std::string_view usage;  // the full help text of the command
  // Runs with the arguments after the command name; returns the exit status. Throws
  // UsageError for a bad command line and any other exception for a failure.
  int (*run)(Arguments& arguments);
};

class ToolCommands {
 public:
  // The name must be in the command table.
  static void Register(const ToolCommand& command);
  // Null for a command this program does not hold.
  static const ToolCommand* Find(std::string_view name);
};

struct RegisterToolCommand {
  explicit RegisterToolCommand(const ToolCommand& command) { ToolCommands::Register(command); }
};

// The main function of the programs of demotool's commands: the overview, a command's --help,
// and the run of a registered command with demotool's messages and exit statuses. A command of
// the table that this program does not hold goes to runElsewhere with the whole command line.
int RunToolCommandLine(int argc, char** argv, int (*runElsewhere)(char** argv));
