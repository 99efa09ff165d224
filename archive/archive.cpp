#include "archive/archive.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "archive/archive_format.h"
#include "archive/crc32.h"
#include "archive/load_failure.h"
#include "archive/scramble.h"
#include "archive/unpack.h"
#include "base/printable.h"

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

// Stored entries are read in blocks of this size at most.
constexpr std::uint32_t kStoredBlock = 1u << 20;

// Passes an entry's bytes on and keeps their count and CRC-32.
class CheckingSink : public ByteSink {
 public:
  explicit CheckingSink(ByteSink& sink) : sink_(sink) {}
  void Write(const std::uint8_t* bytes, std::size_t count) override {
    sink_.Write(bytes, count);
    extracted_.crc = Crc32(bytes, count, extracted_.crc);
    extracted_.size += static_cast<std::uint32_t>(count);
  }
  const Extracted& extracted() const { return extracted_; }

 private:
  ByteSink& sink_;
  Extracted extracted_;
};

// Appends an entry's bytes to a buffer, which grows with what has arrived: a size the file does
// not back costs no more than the vector's growth beyond the bytes that are there.
class AppendingSink : public ByteSink {
 public:
  explicit AppendingSink(ByteBuffer& buffer) : buffer_(buffer) {}
  void Write(const std::uint8_t* bytes, std::size_t count) override {
    buffer_.insert(buffer_.end(), bytes, bytes + count);
  }

 private:
  ByteBuffer& buffer_;
};

}  // namespace

std::string Extracted::Damage(const ArchiveEntry& entry) const {
  char text[96];
  if (!Complete(entry)) {
    std::snprintf(text, sizeof text, "data cut short: %u of %u bytes", size, entry.unpackedSize);
  } else if (crc != entry.crc) {
    std::snprintf(text, sizeof text, "wrong checksum: CRC-32 %08x, the archive says %08x", crc,
                  entry.crc);
  } else {
    return {};
  }
  return text;
}

Archive& Archive::Instance() {
  if (!playerArchive) playerArchive = Open("demo.dat");
  return *playerArchive;
}

bool Archive::LoadFile(std::string_view name, ByteBuffer& buffer) {
  return Instance().Load(name, buffer);
}

bool Archive::Load(std::string_view name, ByteBuffer& buffer) {
  const auto entry = Find(name);
  if (!entry) return false;
  const Extracted extracted = Extract(*entry, buffer);
  if (!extracted.Intact(*entry) && warned_.emplace(name).second) {
    std::fprintf(stderr, "%s: %s: %s; loaded as it is\n", Printable(path_).c_str(),
                 Printable(name).c_str(), extracted.Damage(*entry).c_str());
  }
  return true;
}

std::unique_ptr<Archive> Archive::Open(const std::string& path) {
  std::unique_ptr<Archive> archive(new Archive);
  archive->path_ = path;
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
    const auto start = static_cast<std::uint32_t>(position);
    Seek(start);
    // A header the file's end cuts ends the scan; the tools tell the user what it cost.
    if (const std::uint32_t got = Read(header, sizeof header); got < sizeof header) {
      if (got > 0) {
        scan_.cutHeader = start;
        scan_.cutEntryHeader =
            got > af::field::kType && header[af::field::kType] == af::kFileBlockType;
      }
      break;
    }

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
      scan_.cutHeader = start;
      scan_.cutEntryHeader = true;
      break;
    }
    // The last block with a given name wins.
    directory_.insert_or_assign(
        name,
        ArchiveEntry{
            .offset = static_cast<std::uint32_t>(next - packedSize),
            .packedSize = packedSize,
            .unpackedSize = af::Read32(header + af::field::kUnpackedSize),
            .crc = af::Read32(header + af::field::kFileCrc),
            .stored = header[af::field::kMethod] == af::kMethodStored,
            .unicodeName = (af::Read16(header + af::field::kFlags) & af::kFileUnicodeName) != 0,
        });
  }
}

std::optional<ArchiveEntry> Archive::Find(std::string_view name) const {
  const auto found = directory_.find(name);
  if (found == directory_.end()) return std::nullopt;
  return found->second;
}

Extracted Archive::Extract(const ArchiveEntry& entry, ByteBuffer& buffer) {
  buffer.clear();
  if (entry.stored) {
    AppendingSink appending(buffer);
    return Extract(entry, appending);
  }
  // Packed data is decoded straight into the buffer, which is then the decoder's window.
  Seek(entry.offset);
  buffer.resize(UnpackLimit(entry.packedSize, entry.unpackedSize));
  buffer.resize(UnpackEntry(*this, buffer.data(), entry.packedSize, entry.unpackedSize));
  return {.size = static_cast<std::uint32_t>(buffer.size()),
          .crc = Crc32(buffer.data(), buffer.size())};
}

Extracted Archive::Extract(const ArchiveEntry& entry, ByteSink& sink) {
  Seek(entry.offset);
  CheckingSink checking(sink);
  if (entry.stored) {
    std::vector<std::uint8_t> block(std::min(entry.unpackedSize, kStoredBlock));
    for (std::uint32_t left = entry.unpackedSize; left > 0;) {
      const std::uint32_t wanted = std::min<std::uint32_t>(left, kStoredBlock);
      const std::uint32_t arrived = Read(block.data(), wanted);
      if (arrived > 0) checking.Write(block.data(), arrived);
      if (arrived < wanted) break;
      left -= arrived;
    }
  } else {
    UnpackEntry(*this, checking, entry.packedSize, entry.unpackedSize);
  }
  return checking.extracted();
}

std::uint32_t Archive::Read(std::uint8_t* destination, std::uint32_t count) {
  const std::uint32_t arrived = file_.Read(destination, count);
  if (scrambled_) {
    for (std::uint32_t i = 0; i < arrived; ++i)
      destination[i] = scramble::Descramble(destination[i]);
  }
  return arrived;
}
