#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The system's text for an errno value, as a message's reason: "no such file or directory".
std::string SystemReason(int error);

// Throws std::runtime_error "PATH: reason" unless path names a folder (following links).
void CheckFolder(const std::string& path);

// Reads a whole regular file and notes it as an input of this run (CheckInput). Folders, pipes,
// devices and the like are refused, so that nothing is read without end. Throws
// std::runtime_error naming the file ("PATH: is a folder", "PATH: no such file or directory").
std::vector<std::uint8_t> ReadWholeFile(const std::string& path);

// Checks that an input of this run, read by other means than ReadWholeFile (an archive), is a
// regular file, and notes it by its device and inode so that no output replaces it however
// either is spelt. Throws std::runtime_error naming the file ("PATH: is a folder"); a path that
// names nothing is left for the reader to report.
void CheckInput(const std::string& path);
// Whether the file of this status has been noted as an input.
bool IsInput(const struct stat& status);

// Why a file of this status cannot be read as a whole ("is a folder"), or empty for a regular
// file.
std::string WhyNotRegular(const struct stat& status);

// Writes all the bytes to a file descriptor, going on after partial and interrupted writes;
// false when a write fails (errno says why).
bool WriteAll(int descriptor, std::span<const std::uint8_t> bytes);

// Writes a whole output through OutputFile: "-" is standard output, and a file is replaced only
// once all of it is written. Throws std::runtime_error naming the file.
void WriteFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes);
