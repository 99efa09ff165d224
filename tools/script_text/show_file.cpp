/*
 * Reads show files for the tools, from an archive where the path names one, and runs a text
 * compiler from file to file.
 */
#include "tools/script_text/show_file.h"

#include <stdexcept>

#include "archive/archive.h"
#include "archive/archive_format.h"
#include "tools/common/file_io.h"

namespace af = archive_format;

std::vector<std::uint8_t> LoadShowFile(const std::string& path, std::string_view name) {
  std::vector<std::uint8_t> bytes = ReadWholeFile(path);
  // The size is tested first so that IsMarker has a whole marker to read.
  if (bytes.size() < af::kMarkerSize || !af::IsMarker(bytes.data())) return bytes;
  if (!Archive::Open(path)->Load(name, bytes)) {
    throw std::runtime_error("no " + std::string(name) + " in the archive " + path);
  }
  return bytes;
}

void CompileFile(const std::string& source, const std::string& output, TextCompiler compile) {
  const auto text = ReadWholeFile(source);
  // compile runs before the write starts, so a syntax error leaves the output untouched.
  WriteFileAtomically(
      output,
      compile(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), source));
}
