#include "archive/archive.h"

#include "archive/archive_format.h"
#include "archive/load_failure.h"
#include "archive/scramble.h"
#include "archive/unpack.h"

namespace af = archive_format;

namespace {

// DOS and Windows hosts mark directories with attribute bit 0x10; Unix hosts store the mode
// there, where 0x10 is group-write, so only the mode's file type tells a directory.
bool IsDirectory(std::uint8_t hostSystem, std::uint32_t attributes) {
  if (hostSystem == af::kHostUnix) {
    return (attributes & af::kUnixFileTypeMask) == af::kUnixDirectory;
  }
  return (attributes & af::kDosDirectory) != 0;
}

bool IsUsableFile(const std::uint8_t* header) {
  const std::uint16_t flags = af::Read16(header + af::field::kFlags);
  const std::uint8_t version = header[af::field::kVersion];
  return header[af::field::kType] == af::kFileBlockType && (flags & af::kFileSkipped) == 0 &&
         version >= af::kMinVersion && version <= af::kMaxVersion &&
         !IsDirectory(header[af::field::kHostSystem], af::Read32(header + af::field::kAttributes));
}

std::unique_ptr<Archive> playerArchive;

}  // namespace

Archive& Archive::Instance() {
  if (!playerArchive) playerArchive = Open("demo.dat");
  return *playerArchive;
}

bool Archive::LoadFile(std::string_view name, ByteBuffer& buffer) {
  return Instance().Load(name, buffer);
}

std::unique_ptr<Archive> Archive::Open(const std::string& path) {
  std::unique_ptr<Archive> archive(new Archive);
  if (!archive->file_.Open(path)) throw LoadFailure("Cannot open file " + path);
  archive->ReadDirectory(path);
  return archive;
}

void Archive::ReadDirectory(const std::string& path) {
  std::uint8_t marker[af::kMarkerSize] = {};
  file_.Read(marker, sizeof marker);
  scrambled_ = marker[af::kMarkerTestOffset] != af::kPlainMarkerByte;

  // A file too short for a main header reads as an archive without entries.
  std::uint8_t main[af::kMainHeaderSize];
  if (!ReadBytes(main, sizeof main)) return;
  if ((main[af::field::kFlags] & af::kMainRejected) != 0) {
    throw LoadFailure("File " + path + " is corrupt");
  }

  std::uint64_t position = af::kMarkerSize + af::Read16(main + af::field::kHeaderSize);
  std::uint8_t header[af::kBlockFixedSize];
  std::string name;
  for (;;) {
    Seek(static_cast<std::uint32_t>(position));
    if (!ReadBytes(header, sizeof header)) break;

    const std::uint16_t headerSize = af::Read16(header + af::field::kHeaderSize);
    const std::uint32_t packedSize = af::Read32(header + af::field::kPackedSize);
    std::uint64_t next = position + headerSize;
    if (af::Read16(header + af::field::kFlags) & af::kBlockHasData) next += packedSize;
    // Every block is at least its 7 common bytes long, and positions are 32-bit; anything
    // else is damage that would make the scan stand still or wrap, so the directory ends here.
    if (headerSize < af::kBlockCommonSize || next > UINT32_MAX) break;
    position = next;

    if (!IsUsableFile(header)) continue;
    name.resize(af::Read16(header + af::field::kNameSize));
    if (!ReadBytes(reinterpret_cast<std::uint8_t*>(name.data()),
                   static_cast<std::uint32_t>(name.size()))) {
      break;
    }
    // The last block with a given name wins.
    directory_.insert_or_assign(name,
                                ArchiveEntry{
                                    .offset = static_cast<std::uint32_t>(next - packedSize),
                                    .packedSize = packedSize,
                                    .unpackedSize = af::Read32(header + af::field::kUnpackedSize),
                                    .stored = header[af::field::kMethod] == af::kMethodStored,
                                });
  }
}

std::optional<ArchiveEntry> Archive::Find(std::string_view name) const {
  const auto found = directory_.find(name);
  if (found == directory_.end()) return std::nullopt;
  return found->second;
}

bool Archive::Load(std::string_view name, ByteBuffer& buffer) {
  const auto entry = Find(name);
  if (!entry) return false;
  buffer.resize(entry->unpackedSize);
  Extract(*entry, buffer.data());
  return true;
}

void Archive::Extract(const ArchiveEntry& entry, std::uint8_t* destination) {
  Seek(entry.offset);
  if (entry.stored) {
    ReadBytes(destination, entry.unpackedSize);
  } else {
    UnpackEntry(*this, destination, entry.packedSize, entry.unpackedSize);
  }
}

bool Archive::ReadBytes(std::uint8_t* destination, std::uint32_t count) {
  if (file_.Read(destination, count) != count) return false;
  if (scrambled_) {
    for (std::uint32_t i = 0; i < count; ++i) destination[i] = scramble::Descramble(destination[i]);
  }
  return true;
}
