#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archive/archive_format.h"

// One file block as it goes into an archive. The defaults describe a version-20 entry from a
// Windows host with plain DOS file attributes; the packer sets the host and attributes that
// go with its names' separator.
struct FileBlock {
  std::string name;                // bytes, exactly as the reader will match them
  std::vector<std::uint8_t> data;  // the packed (or stored) bytes
  std::uint32_t unpackedSize = 0;
  std::uint32_t fileCrc = 0;  // CRC-32 of the unpacked file
  std::uint8_t method = archive_format::kMethodStored;
  std::uint8_t version = 20;
  std::uint8_t hostSystem = 2;
  std::uint32_t attributes = 0x20;
  std::uint32_t dosDateTime = 0;
  std::uint16_t flags = 0;  // the data-area flag 0x8000 is always added
  std::uint8_t type = archive_format::kFileBlockType;
};

// Lays an archive out in memory: marker block, main header, blocks, each header with its CRC.
// With scrambling every byte after the marker block is stored as the reader will descramble it.
class ArchiveWriter {
 public:
  explicit ArchiveWriter(bool scramble, std::uint16_t mainFlags = 0);

  void Add(const FileBlock& block);
  // Appends bytes as they are, before scrambling: for damaged and unusual archives in tests.
  void AddRaw(const std::vector<std::uint8_t>& bytes);

  // Room for this many more bytes of blocks, so that a large archive is laid out without
  // being moved as it grows.
  void Reserve(std::size_t bytes) { image_.reserve(image_.size() + bytes); }

  // The finished archive.
  std::vector<std::uint8_t> Bytes() const;
  // The same, taken out without a copy; the writer is spent.
  std::vector<std::uint8_t> TakeBytes();

 private:
  bool scramble_;
  std::vector<std::uint8_t> image_;  // the marker block, then the rest unscrambled
};

// The DOS date and time of a Unix time, in local-independent UTC.
std::uint32_t DosDateTime(std::int64_t unixSeconds);
