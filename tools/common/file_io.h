#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Reads a whole file; throws std::runtime_error naming the file when it cannot.
std::vector<std::uint8_t> ReadWholeFile(const std::string& path);

// Writes all the bytes to a file descriptor, going on after partial and interrupted writes;
// false when a write fails (errno says why).
bool WriteAll(int descriptor, std::span<const std::uint8_t> bytes);

// Writes a file through a temporary file beside it and a rename, so that a failure never leaves
// a half-written file behind; "-" writes to standard output. Throws std::runtime_error naming
// the file.
void WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes);
