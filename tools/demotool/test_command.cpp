/*
 * Decodes every entry of an archive into a sink that stores nothing, then asks each result what is
 * wrong with it. The static registration at the end makes RunTest reachable by name from the
 * shared command line code. A verdict for each entry goes to standard output, the summaries to
 * standard error.
 */
#include <cstdio>
#include <string>

#include "archive/archive.h"
#include "archive/entry_name.h"
#include "base/printable.h"
#include "tools/common/archive_input.h"
#include "tools/demotool/tool_command.h"

namespace {

// Takes the decoded bytes and lets them go; the archive counts them and keeps their CRC-32.
class DiscardingSink : public ByteSink {
 public:
  void Write(const std::uint8_t*, std::size_t) override {}
};

int RunTest(Arguments& arguments) {
  const auto positionals = arguments.Positionals({"ARCHIVE"});
  const auto archive = OpenArchive(positionals[0]);
  int damaged = 0;
  for (const auto& [key, entry] : archive->directory()) {
    DiscardingSink sink;
    const Extracted extracted = archive->Extract(entry, sink);
    const std::string damage = extracted.Damage(entry);
    std::printf("%s: %s\n", Printable(EntryName(key, entry.unicodeName)).c_str(),
                damage.empty() ? "OK" : damage.c_str());
    // Damage is counted and the loop goes on, so one run can report several bad entries.
    damaged += damage.empty() ? 0 : 1;
  }
  const std::string shownPath = Printable(positionals[0]);
  if (damaged > 0) {
    std::fprintf(stderr, "demotool test: %s: %d of %zu entries damaged\n", shownPath.c_str(),
                 damaged, archive->directory().size());
  }
  const std::string cut = CutShort(shownPath, *archive);
  if (!cut.empty()) std::fprintf(stderr, "demotool test: %s\n", cut.c_str());
  // An archive cut short fails the run by itself: 0 damaged entries with a non-empty cut still
  // give 1.
  return damaged > 0 || !cut.empty() ? 1 : 0;
}

const RegisterToolCommand registration({
    .name = "test",
    .usage = "usage: demotool test ARCHIVE\n"
             "Decodes every entry of ARCHIVE (plain or scrambled) and prints each name with OK\n"
             "or what is wrong with it. The exit status is 1 when any entry is damaged.\n",
    .run = RunTest,
});

}  // namespace
