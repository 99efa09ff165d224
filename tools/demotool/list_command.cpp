/*
 * Prints the directory of an archive as an aligned table or as JSON; neither printer extracts an
 * entry. RunList opens the archive once and hands it to one of the two, which walk the same
 * directory and decode names the same way. Whether the archive was cut short is looked at only
 * after the listing has been printed.
 */
#include <algorithm>
#include <cstdio>
#include <string>

#include "archive/archive.h"
#include "archive/entry_name.h"
#include "base/printable.h"
#include "tools/common/archive_input.h"
#include "tools/common/json.h"
#include "tools/demotool/tool_command.h"

namespace {

// Builds the whole document in one string and writes it with a single call. The key appears twice:
// decoded as name for reading, and as the hex of its raw bytes in nameHex, which still identifies
// the entry when decoding loses something.
void PrintJson(const Archive& archive) {
  std::string out = std::string("{\"scrambled\": ") + (archive.scrambled() ? "true" : "false") +
                    ", \"entries\": [";
  bool first = true;
  for (const auto& [key, entry] : archive.directory()) {
    // The comma goes before every entry but the first, so an empty directory gives a valid "[]".
    out += first ? "" : ", ";
    first = false;
    out += "{\"name\": " + JsonText(EntryName(key, entry.unicodeName)) + ", \"nameHex\": \"" +
           HexText(key) + "\", \"offset\": " + std::to_string(entry.offset) +
           ", \"packedSize\": " + std::to_string(entry.packedSize) +
           ", \"unpackedSize\": " + std::to_string(entry.unpackedSize) +
           ", \"stored\": " + (entry.stored ? "true" : "false") + "}";
  }
  out += "]}\n";
  std::fputs(out.c_str(), stdout);
}

// Columns are counted in characters, not bytes, so that UTF-8 names line up.
std::size_t Width(const std::string& text) {
  // UTF-8 continuation bytes have the form 10xxxxxx and are skipped. For "é", bytes C3 A9, C3 & C0
  // is C0 and counts, A9 & C0 is 80 and does not, so the width is 1.
  return static_cast<std::size_t>(std::ranges::count_if(
      text, [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

void PrintTable(const std::string& path, const Archive& archive) {
  std::printf("%s: %zu entr%s%s\n", Printable(path).c_str(), archive.directory().size(),
              archive.directory().size() == 1 ? "y" : "ies",
              archive.scrambled() ? ", scrambled" : "");
  if (archive.directory().empty()) return;
  std::vector<std::string> shown;
  // Starts at the length of the heading "Name", so that short names do not pull the column in
  // below it.
  std::size_t nameWidth = 4;
  for (const auto& [key, entry] : archive.directory()) {
    shown.push_back(Printable(EntryName(key, entry.unicodeName)));
    nameWidth = std::max(nameWidth, Width(shown.back()));
  }
  std::printf("%-*s %10s %10s %10s  %s\n", static_cast<int>(nameWidth), "Name", "Offset", "Packed",
              "Unpacked", "Method");
  // Walks in step with the directory, so this loop must visit the entries in the order the first
  // one did and skip none.
  auto name = shown.begin();
  for (const auto& [key, entry] : archive.directory()) {
    // printf pads by bytes, so the padding is printed separately as an empty string of the missing
    // width. It cannot go below zero, since nameWidth is the maximum over these same names.
    std::printf("%s%*s %10u %10u %10u  %s\n", name->c_str(),
                static_cast<int>(nameWidth - Width(*name)), "", entry.offset, entry.packedSize,
                entry.unpackedSize, entry.stored ? "stored" : "packed");
    ++name;
  }
}

int RunList(Arguments& arguments) {
  const bool json = arguments.Flag("--json");
  const std::string path = arguments.Positionals({"ARCHIVE"})[0];
  const auto archive = OpenArchive(path);
  if (json) {
    PrintJson(*archive);
  } else {
    PrintTable(path, *archive);
  }
  // The notice goes to standard error, which keeps JSON on standard output parseable.
  if (const std::string cut = CutShort(Printable(path), *archive); !cut.empty()) {
    std::fprintf(stderr, "demotool list: %s\n", cut.c_str());
    return 1;
  }
  return 0;
}

const RegisterToolCommand registration({
    .name = "list",
    .usage = "usage: demotool list [--json] ARCHIVE\n"
             "Lists the entries the player can read from ARCHIVE, in the order of their names.\n"
             "Names are shown as their owners wrote them (the format's Unicode names decoded),\n"
             "with control bytes and bytes that are not characters of the locale as \\xNN.\n"
             "An archive cut short inside a header is listed as far as it goes, with exit\n"
             "status 1.\n\n"
             "  --json   print {\"scrambled\": bool, \"entries\": [{\"name\", \"nameHex\",\n"
             "           \"offset\", \"packedSize\", \"unpackedSize\", \"stored\"}]}; name is\n"
             "           UTF-8 (U+FFFD for each byte that is not), nameHex the stored bytes\n"
             "           as extract --name-hex takes them\n",
    .run = RunList,
});

}  // namespace
