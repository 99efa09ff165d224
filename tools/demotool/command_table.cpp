/*
 * Keeps the names and one-line summaries of the commands in a constant table, and answers from it
 * whether a name is a command and what the general help prints. The table holds no functions to
 * run, so a new command needs a row here besides its own code.
 */
#include "tools/demotool/command_table.h"

#include <algorithm>

namespace {

// PrintOverview lists the rows in this order, which is alphabetical.
constexpr CommandSummary kCommands[] = {
    {"build", "build a show folder into an archive, by the folder's convention"},
    {"check", "tell what the player will do with a show, and every problem it meets"},
    {"extract", "write one entry, or every entry, of an archive to files"},
    {"list", "list the entries of an archive"},
    {"pack", "pack files into an archive the player reads"},
    {"scene", "build a scene file from a description, or show what the player makes of one"},
    {"script", "compile, dump or decompile the show's timeline script"},
    {"test", "decode every entry of an archive and check its size and CRC-32"},
    {"textures", "compile or dump the show's texture list"},
};

}  // namespace

std::span<const CommandSummary> CommandTable() { return kCommands; }

bool IsCommand(std::string_view name) {
  // The match is exact and case-sensitive: "build" is found, "Build" or "buil" is not.
  return std::ranges::any_of(
      kCommands, [name](const CommandSummary& command) { return command.name == name; });
}

void PrintOverview(std::FILE* out) {
  std::fprintf(out,
               "usage: demotool COMMAND [OPTIONS] ...\n"
               "Packs, lists, extracts and compiles the data of a demo show.\n\n"
               "Commands:\n");
  for (const CommandSummary& command : kCommands) {
    // The precision bounds each string_view, which need not end in a null; names are padded to 12
    // columns, so "build" gets 7 spaces before the separating one.
    std::fprintf(out, "  %-12.*s %.*s\n", static_cast<int>(command.name.size()),
                 command.name.data(), static_cast<int>(command.summary.size()),
                 command.summary.data());
  }
  std::fprintf(out, "\nRun 'demotool COMMAND --help' for the options of a command.\n");
}
