#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "archive/byte_buffer.h"
#include "archive/packed_input.h"
#include "archive/read_only_file.h"

// Where and how one file lies in the archive.
struct ArchiveEntry {
  std::uint32_t offset = 0;        // file position of the first data byte
  std::uint32_t packedSize = 0;    // bytes of data in the archive
  std::uint32_t unpackedSize = 0;  // bytes of the file after extraction
  bool stored = false;             // the data is the file itself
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
  static bool LoadFile(std::string_view name, ByteBuffer& buffer);

  // Opens the archive at path and reads its directory, with the same rules and texts as the
  // player's archive ("Cannot open file <path>", "File <path> is corrupt").
  static std::unique_ptr<Archive> Open(const std::string& path);

  std::optional<ArchiveEntry> Find(std::string_view name) const;
  bool Load(std::string_view name, ByteBuffer& buffer);
  // Writes the entry's unpackedSize bytes into destination; damage is not reported.
  void Extract(const ArchiveEntry& entry, std::uint8_t* destination);

  void Seek(std::uint32_t position) { file_.Seek(position); }
  bool ReadBytes(std::uint8_t* destination, std::uint32_t count) override;

  bool scrambled() const { return scrambled_; }
  const Directory& directory() const { return directory_; }

 private:
  Archive() = default;
  void ReadDirectory(const std::string& path);

  ReadOnlyFile file_;
  bool scrambled_ = false;
  Directory directory_;
};
