#pragma once

#include <cstdint>
#include <string>

// A file opened for sequential reading with POSIX calls. Positions are 32-bit: the archive
// format as the show uses it stays below 4 GiB.
class ReadOnlyFile {
 public:
  ReadOnlyFile() = default;
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;
  ~ReadOnlyFile();

  // Opens an existing regular file; false when it cannot be opened or is anything else (a
  // folder, a device, a pipe).
  bool Open(const std::string& path);
  void Close();
  bool IsOpen() const { return descriptor_ >= 0; }

  void Seek(std::uint32_t position) { position_ = position; }
  // Reads up to count bytes at the current position and advances past them; returns how many
  // arrived (fewer only at the end of the file or on an error).
  std::uint32_t Read(std::uint8_t* destination, std::uint32_t count);

 private:
  int descriptor_ = -1;
  std::uint64_t position_ = 0;
};
