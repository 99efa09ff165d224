#include <cstdio>
#include <string>

#include "archive/archive.h"
#include "tools/common/file_io.h"
#include "tools/common/printable.h"
#include "tools/demotool/tool_command.h"

namespace {

// Takes the decoded bytes and lets them go; the archive counts them and keeps their CRC-32.
class DiscardingSink : public ByteSink {
 public:
  void Write(const std::uint8_t*, std::size_t) override {}
};

int RunTest(Arguments& arguments) {
  const auto positionals = arguments.Positionals(1, 1);
  CheckInput(positionals[0]);
  const auto archive = Archive::Open(positionals[0]);
  int damaged = 0;
  for (const auto& [name, entry] : archive->directory()) {
    DiscardingSink sink;
    const Extracted extracted = archive->Extract(entry, sink);
    const std::string damage = extracted.Damage(entry);
    std::printf("%s: %s\n", Printable(name).c_str(), damage.empty() ? "OK" : damage.c_str());
    damaged += damage.empty() ? 0 : 1;
  }
  if (damaged > 0) {
    std::fprintf(stderr, "demotool: %s: %d of %zu entries damaged\n", positionals[0].c_str(),
                 damaged, archive->directory().size());
  }
  return damaged > 0 ? 1 : 0;
}

const RegisterToolCommand registration({
    .name = "test",
    .usage = "usage: demotool test ARCHIVE\n"
             "Decodes every entry of ARCHIVE (plain or scrambled) and prints each name with OK\n"
             "or what is wrong with it. The exit status is 1 when any entry is damaged.\n",
    .run = RunTest,
});

}  // namespace
