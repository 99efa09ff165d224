#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Reads a whole file; throws std::runtime_error naming the file when it cannot.
std::vector<std::uint8_t> ReadWholeFile(const std::string& path);

// Writes a file through a temporary file beside it and a rename, so that a failure never leaves
// a half-written file behind; "-" writes to standard output. Throws std::runtime_error naming
// the file.
void WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes);
