/*
 * Packs files into an archive that is built whole in memory and then written out. RunPack settles
 * the options, collects and checks the inputs, opens the output, packs, and commits the output
 * last, so a failure on the way never reaches the commit. A summary with the entry count and the
 * sizes before and after closes the run.
 */
#include <algorithm>
#include <cstdio>
#include <string>

#include "base/printable.h"
#include "tools/common/file_io.h"
#include "tools/common/output_file.h"
#include "tools/common/progress_bar.h"
#include "tools/demotool/pack_options.h"
#include "tools/demotool/tool_command.h"
#include "tools/packer/pack_job.h"

namespace {

// Compares the whole text, so an empty value or one of several characters is refused along with
// any other character.
char Separator(const std::string& text) {
  if (text == "/" || text == "\\") return text[0];
  throw UsageError("--name-sep must be / or \\");
}

// Names are stored as their bytes, without the format's Unicode form: the player matches them
// byte for byte, but other readers of the archive take bytes beyond ASCII in a character set of
// their own. One warning for the whole archive.
void WarnOfUnsureNames(const std::vector<PackInput>& inputs) {
  // Printable ASCII runs from 0x20 to 0x7E, so DEL (0x7F) and control bytes count as unsure too.
  // The cast matters where char is signed: 0xE9 would otherwise be negative and compare as below
  // 0x20.
  const auto unsure = [](const PackInput& input) {
    return std::ranges::any_of(input.name, [](char c) {
      const auto byte = static_cast<unsigned char>(c);
      return byte < 0x20 || byte >= 0x7F;
    });
  };
  // The early return also guarantees that first points at an input when its name is printed below.
  const auto first = std::ranges::find_if(inputs, unsure);
  if (first == inputs.end()) return;
  const auto count = static_cast<std::size_t>(std::ranges::count_if(inputs, unsure));
  std::fprintf(stderr,
               "demotool pack: warning: %zu name%s bytes beyond printable ASCII (the first: %s); "
               "the player finds them byte for byte, but other readers of the archive may show "
               "them otherwise\n",
               count, count == 1 ? " holds" : "s hold", Printable(first->name).c_str());
}

int RunPack(Arguments& arguments) {
  const auto output = arguments.Option("--output", "-o");
  PackOptions options = ReadPackOptions(arguments);
  // Set here and not in ReadPackOptions because that function is shared with the build command,
  // and --store is no part of what it reads.
  options.store = arguments.Flag("--store");
  const std::string root = arguments.Option("--root").value_or(".");
  const char separator = Separator(arguments.Option("--name-sep").value_or("/"));
  const auto paths = arguments.Positionals({"PATH"}, Arguments::kAny);
  if (!output) throw UsageError("-o ARCHIVE is required");

  const std::vector<PackInput> inputs = CollectInputs(paths, root, separator);
  // Runs over every input before the output is opened, so an input refused with an exception ends
  // the command before any packing.
  for (const PackInput& input : inputs) CheckInput(input.path);
  WarnOfUnsureNames(inputs);
  // Opened before the work, so that an output that cannot be written is known at once.
  OutputFile file(*output);
  ProgressBar bar;
  // The callback keeps a reference to bar, so bar has to outlive the packing.
  const PackProgress progress = TerminalPackProgress(bar);
  std::vector<PackedEntry> entries;
  // Returns the finished bytes and fills entries on the side; entries serves only the summary.
  const std::vector<std::uint8_t> archive = PackArchive(inputs, options, &entries, progress);
  bar.End();
  file.Write(archive);
  // Has to follow the complete write: the commit is what puts the new archive in the place of an
  // existing one.
  file.Commit();

  // Adds up the sizes before compression, so "bytes in" can be set against the archive's size,
  // which also includes the format's own headers.
  std::uint64_t unpacked = 0;
  for (const PackedEntry& entry : entries) unpacked += entry.unpackedSize;
  // The archive itself may be what goes to standard output.
  std::fprintf(*output == "-" ? stderr : stdout,
               "%s: %zu entr%s, %llu bytes in, %zu bytes written\n", output->c_str(),
               entries.size(), entries.size() == 1 ? "y" : "ies",
               static_cast<unsigned long long>(unpacked), archive.size());
  return 0;
}

const RegisterToolCommand registration({
    .name = "pack",
    .usage =
        "usage: demotool pack -o ARCHIVE [--store] [--level 1..5] [--threads N] [--scramble]\n"
        "                     [--root DIR] [--name-sep /|\\] PATH...\n"
        "Packs files into ARCHIVE, a single-volume archive of the RAR 2.0 family. A directory\n"
        "stands for every file below it, in sorted order. Each file is named by its path\n"
        "relative to the root; names are matched byte for byte by the player.\n\n"
        "  -o, --output ARCHIVE  the archive to write (replaced only once it is complete; a\n"
        "                        link's target is written; - for standard output, and the\n"
        "                        summary then goes to standard error)\n"
        "  --store               store every file uncompressed\n"
        "  --level N             compression from 1 (fastest) to 5 (smallest); default 3.\n"
        "                        A file is stored when compressing does not make it smaller\n"
        "  --threads N           pack on N threads (default: every processor); the archive\n"
        "                        is the same for every N\n"
        "  --scramble            scramble the archive the way the player expects demo.dat\n"
        "  --root DIR            name files relative to DIR (default: the current directory)\n"
        "  --name-sep SEP        put / (default) or \\ between the parts of a name\n\n"
        "Entries are dated by their files' modification times, or all by SOURCE_DATE_EPOCH\n"
        "(seconds since 1970) when it is set, so that the same inputs give the same bytes.\n",
    .run = RunPack,
});

}  // namespace
