#include <algorithm>
#include <cstdio>
#include <string>

#include "archive/archive.h"
#include "tools/common/file_io.h"
#include "tools/common/json.h"
#include "tools/common/printable.h"
#include "tools/demotool/tool_command.h"

namespace {

void PrintJson(const Archive& archive) {
  std::string out = std::string("{\"scrambled\": ") + (archive.scrambled() ? "true" : "false") +
                    ", \"entries\": [";
  bool first = true;
  for (const auto& [name, entry] : archive.directory()) {
    out += first ? "" : ", ";
    first = false;
    out += "{\"name\": " + JsonLatin1(name) + ", \"offset\": " + std::to_string(entry.offset) +
           ", \"packedSize\": " + std::to_string(entry.packedSize) +
           ", \"unpackedSize\": " + std::to_string(entry.unpackedSize) +
           ", \"stored\": " + (entry.stored ? "true" : "false") + "}";
  }
  out += "]}\n";
  std::fputs(out.c_str(), stdout);
}

void PrintTable(const std::string& path, const Archive& archive) {
  std::printf("%s: %zu entr%s%s\n", path.c_str(), archive.directory().size(),
              archive.directory().size() == 1 ? "y" : "ies",
              archive.scrambled() ? ", scrambled" : "");
  if (archive.directory().empty()) return;
  std::size_t nameWidth = 4;
  for (const auto& [name, entry] : archive.directory()) {
    nameWidth = std::max(nameWidth, Printable(name).size());
  }
  std::printf("%-*s %10s %10s %10s  %s\n", static_cast<int>(nameWidth), "Name", "Offset", "Packed",
              "Unpacked", "Method");
  for (const auto& [name, entry] : archive.directory()) {
    std::printf("%-*s %10u %10u %10u  %s\n", static_cast<int>(nameWidth), Printable(name).c_str(),
                entry.offset, entry.packedSize, entry.unpackedSize,
                entry.stored ? "stored" : "packed");
  }
}

int RunList(Arguments& arguments) {
  const bool json = arguments.Flag("--json");
  const std::string path = arguments.Positionals(1, 1)[0];
  CheckInput(path);
  const auto archive = Archive::Open(path);
  if (json) {
    PrintJson(*archive);
  } else {
    PrintTable(path, *archive);
  }
  return 0;
}

const RegisterToolCommand registration({
    .name = "list",
    .usage = "usage: demotool list [--json] ARCHIVE\n"
             "Lists the entries the player can read from ARCHIVE, in the order of their names.\n"
             "Names are shown with bytes outside printable ASCII as \\xNN.\n\n"
             "  --json   print {\"scrambled\": bool, \"entries\": [{\"name\", \"offset\",\n"
             "           \"packedSize\", \"unpackedSize\", \"stored\"}]}; names map each byte to\n"
             "           the code point of the same value (Latin-1)\n",
    .run = RunList,
});

}  // namespace
