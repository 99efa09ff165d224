#pragma once

#include <cstdio>
#include <span>
#include <string_view>

// The name and one-line summary of every demotool command, whichever program runs it, so that
// demotool prints its overview and tells a command from a typo without loading the engine.
struct CommandSummary {
  std::string_view name;
  std::string_view summary;
};

// In the order of their names.
std::span<const CommandSummary> CommandTable();
bool IsCommand(std::string_view name);
void PrintOverview(std::FILE* out);
