/*
 * Provides demotool's extract command, which loads one archive entry into memory and writes it to
 * a file or standard output. The name comes either as a positional argument or as hex digits
 * decoded by FromHex.
 */
#include <stdexcept>
#include <string>

#include "archive/archive.h"
#include "tools/common/file_io.h"
#include "tools/common/printable.h"
#include "tools/demotool/tool_command.h"

namespace {

// Two digits make one byte, in either case: "4a6F" gives "Jo".
std::string FromHex(const std::string& hex) {
  if (hex.size() % 2 != 0) throw UsageError("--name-hex needs an even number of hex digits");
  std::string bytes;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    const std::string pair = hex.substr(i, 2);
    // Checked before std::stoi, which would accept a pair such as "+1" and throw something other
    // than a UsageError for "zz".
    if (pair.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
      throw UsageError("--name-hex takes hex digits only");
    }
    bytes += static_cast<char>(std::stoi(pair, nullptr, 16));
  }
  return bytes;
}

int RunExtract(Arguments& arguments) {
  const std::string output = arguments.Option("--output", "-o").value_or("-");
  const auto hexName = arguments.Option("--name-hex");
  // With --name-hex the archive is the only positional; otherwise the name must follow it.
  const auto positionals = arguments.Positionals(hexName ? 1 : 2, hexName ? 1 : 2);
  const std::string& path = positionals[0];
  const std::string name = hexName ? FromHex(*hexName) : positionals[1];

  // Noted before the output is opened, so -o naming the archive itself is refused.
  CheckInput(path);
  const auto archive = Archive::Open(path);
  ByteBuffer bytes;
  // Loading comes before writing, so an unknown name leaves an existing output file untouched.
  if (!archive->Load(name, bytes)) {
    throw std::runtime_error("no entry \"" + Printable(name) + "\" in " + path);
  }
  WriteFileAtomically(output, bytes);
  return 0;
}

const RegisterToolCommand registration({
    .name = "extract",
    .summary = "write one entry of an archive to a file or standard output",
    .usage = "usage: demotool extract ARCHIVE NAME [-o FILE]\n"
             "       demotool extract ARCHIVE --name-hex HEX [-o FILE]\n"
             "Extracts the entry NAME (matched byte for byte, case-sensitive) from ARCHIVE.\n\n"
             "  -o, --output FILE  write to FILE instead of standard output\n"
             "  --name-hex HEX     give the name as hex bytes, for names a shell cannot type\n",
    .run = RunExtract,
});

}  // namespace
