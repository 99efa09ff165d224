#pragma once

#include <span>
#include <string_view>
#include <vector>

#include "tools/common/arguments.h"

// One command of demotool ("list", "extract", ...). Each registers itself from its own file
// through a static RegisterToolCommand.
struct ToolCommand {
  std::string_view name;
  std::string_view summary;  // one line for the overview
  std::string_view usage;    // the full help text of the command
  // Runs with the arguments after the command name; returns the exit status. Throws
  // UsageError for a bad command line and any other exception for a failure.
  int (*run)(Arguments& arguments);
};

class ToolCommands {
 public:
  static void Register(const ToolCommand& command);
  static const ToolCommand* Find(std::string_view name);
  // In the order of their names.
  static std::vector<const ToolCommand*> All();
};

struct RegisterToolCommand {
  explicit RegisterToolCommand(const ToolCommand& command) { ToolCommands::Register(command); }
};
