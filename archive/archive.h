#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "archive/byte_buffer.h"
#include "archive/packed_input.h"
#include "archive/read_only_file.h"
#include "archive/unpack.h"

// Where and how one file lies in the archive.
struct ArchiveEntry {
  std::uint32_t offset = 0;        // file position of the first data byte
  std::uint32_t packedSize = 0;    // bytes of data in the archive
  std::uint32_t unpackedSize = 0;  // bytes of the file after extraction
  std::uint32_t crc = 0;           // CRC-32 of the file, as the packer stored it
  bool stored = false;             // the data is the file itself
  bool unicodeName = false;        // the name carries the Unicode flag (see EntryName)
};

// What the directory's scan met beyond what the player needs, for the tools to tell: where the
// file's end cut a block header short.
struct DirectoryScan {
  std::optional<std::uint32_t> cutHeader;  // offset of the block header the file's end cut
  bool cutEntryHeader = false;             // that block was an entry, whose name is lost
};

// What extracting an entry gave: how many bytes and their CRC-32. An entry whose data ends
// early gives fewer than its unpackedSize: only the bytes that are really there.
struct Extracted {
  std::uint32_t size = 0;
  std::uint32_t crc = 0;

  bool Complete(const ArchiveEntry& entry) const { return size == entry.unpackedSize; }
  bool Intact(const ArchiveEntry& entry) const { return Complete(entry) && crc == entry.crc; }
  // What is wrong with the entry, or an empty text when it is intact.
  std::string Damage(const ArchiveEntry& entry) const;
};

// The show's data archive: a single-volume, non-solid archive of the RAR 2.0 family, possibly
// scrambled. Names are byte strings matched exactly (case-sensitive, no separator translation).
// Entries it cannot use (other versions, encrypted, split, directories) are skipped silently.
class Archive : public PackedInput {
 public:
  // Ordered by bytes, a shorter name before a longer one with the same prefix.
  using Directory = std::map<std::string, ArchiveEntry, std::less<>>;

  // The player's archive: "demo.dat" in the working directory, opened at the first call. A
  // failure is thrown as LoadFailure and the next call tries again.
  static Archive& Instance();
  // Loads a file of the player's archive; false when the name is absent (buffer untouched).
  // A damaged entry is loaded as it is, with a warning (see Load).
  static bool LoadFile(std::string_view name, ByteBuffer& buffer);

  // Opens the archive at path and reads its directory, with the same rules and texts as the
  // player's archive ("Cannot open file <path>", "File <path> is corrupt").
  static std::unique_ptr<Archive> Open(const std::string& path);

  std::optional<ArchiveEntry> Find(std::string_view name) const;
  // Loads an entry by name; false when the name is absent (buffer untouched). Damage (a wrong
  // CRC-32 or data cut short) is warned of on standard error, once for each entry, and what
  // there is is loaded: the show goes on as it always has, and its author learns why it looks
  // wrong.
  bool Load(std::string_view name, ByteBuffer& buffer);
  // Extracts an entry into buffer, which ends up holding what the entry really yields: its
  // unpackedSize bytes when it is whole. Memory follows the data: a stored entry never holds
  // more than the file has from its offset on, a packed one more than UnpackLimit allows.
  Extracted Extract(const ArchiveEntry& entry, ByteBuffer& buffer);
  // Extracts an entry into sink as it is read or decoded, in a few MiB of memory.
  Extracted Extract(const ArchiveEntry& entry, ByteSink& sink);

  void Seek(std::uint32_t position) { file_.Seek(position); }
  // Reads up to count bytes from the archive's position, descrambled.
  std::uint32_t Read(std::uint8_t* destination, std::uint32_t count) override;
  // Reads exactly count bytes; false when the file ends first.
  bool ReadBytes(std::uint8_t* destination, std::uint32_t count) {
    return Read(destination, count) == count;
  }

  bool scrambled() const { return scrambled_; }
  const Directory& directory() const { return directory_; }
  const DirectoryScan& scan() const { return scan_; }

 private:
  Archive() = default;
  void ReadDirectory(const std::string& path);

  std::string path_;
  ReadOnlyFile file_;
  bool scrambled_ = false;
  Directory directory_;
  DirectoryScan scan_;
  // The damaged entries Load has warned of.
  std::set<std::string, std::less<>> warned_;
};
