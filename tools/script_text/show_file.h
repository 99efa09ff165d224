#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Show files named on the tools' command lines.

// A show file named on a tool's command line: the file itself, or, when it is an archive (it
// begins with the archive marker, scrambled or not), its entry called name. Failures throw
// with the path in the text.
std::vector<std::uint8_t> LoadShowFile(const std::string& path, std::string_view name);

// Compiles the text file at source into the binary file at output, written whole or not at all.
using TextCompiler = std::vector<std::uint8_t> (*)(std::string_view source,
                                                   const std::string& fileName);
void CompileFile(const std::string& source, const std::string& output, TextCompiler compile);
