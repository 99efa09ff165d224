#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A file opened for sequential reading with POSIX calls. Positions are 32-bit: the archive
// format as the show uses it stays below 4 GiB. Small reads are served from a buffer filled
// by one call for many of them: the headers of an archive, and the data of small entries that
// follow one another, then cost a call for tens of kilobytes instead of one each.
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
  static constexpr std::uint32_t kBufferBytes = 1 << 16;

  // Reads straight into destination at the current position, without the buffer.
  std::uint32_t ReadAt(std::uint64_t position, std::uint8_t* destination,
                       std::uint32_t count) const;

  int descriptor_ = -1;
  std::uint64_t position_ = 0;
  std::vector<std::uint8_t> buffer_;  // the bytes from bufferStart_ on
  std::uint64_t bufferStart_ = 0;
};
