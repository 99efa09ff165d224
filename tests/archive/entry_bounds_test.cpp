// Entries whose headers claim more than their data holds: memory follows the bytes that exist,
// the result says what is missing, and loading for the show warns once per damaged entry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "archive/archive.h"
#include "archive/crc32.h"
#include "support/method20_stream.h"
#include "support/temp_dir.h"
#include "support/test_files.h"

namespace {

using method20::kRepeatLast;

// A packed entry of a few bytes: one literal, then repeats of a 10-byte match.
FileBlock PackedFile(const std::string& name, std::uint32_t claimedSize) {
  Method20Stream stream;
  const int matchOfTen = method20::kFirstMatch + 7;
  stream.MainTables({'x', matchOfTen, kRepeatLast}, {0}, {0});
  stream.Main('x');
  stream.Main(matchOfTen);
  stream.Distance(0);
  for (int i = 0; i < 8; ++i) stream.Main(kRepeatLast);
  FileBlock block;
  block.name = name;
  block.data = stream.Bytes();
  block.unpackedSize = claimedSize;
  block.method = 0x33;
  const ByteBuffer made(91, 'x');
  block.fileCrc = Crc32(made.data(), made.size());
  return block;
}

std::string WriteArchive(const TempDir& folder, const std::vector<FileBlock>& blocks,
                         bool scramble = false) {
  ArchiveWriter writer(scramble);
  for (const auto& block : blocks) writer.Add(block);
  return folder.Write("hostile.dat", writer.Bytes());
}

TEST(EntryBounds, ClaimsBeyondTheDataAllocateOnlyWhatExists) {
  const TempDir folder;
  FileBlock stored = StoredFile("demo.script", "twelve bytes");
  stored.unpackedSize = 0xFFFFFFFF;
  FileBlock wrongCrc = StoredFile("crc.txt", "intact size");
  wrongCrc.fileCrc ^= 1;
  // A stored entry reads its size from its offset on, whatever its packed size: the last one
  // could read to the end of the file, and no further.
  const auto archive = Archive::Open(
      WriteArchive(folder, {PackedFile("huge.bin", 0x7FFFFFFF), PackedFile("void.bin", 0xFFFFFFF0),
                            PackedFile("exact.bin", 91), wrongCrc, stored}));

  // The most memory is a block of stored data, or what UnpackLimit allows.
  constexpr std::size_t kPackedLimit = 0;
  struct Case {
    const char* name;
    std::size_t size;
    std::size_t mostMemory;
    const char* damage;
  } const cases[] = {
      {"demo.script", 12, 1u << 20, "data cut short: 12 of 4294967295 bytes"},
      // What the packed bytes hold, and whatever their last bits give.
      {"huge.bin", 91, kPackedLimit, "data cut short: "},
      // Above 2 GiB the format decodes nothing.
      {"void.bin", 0, 0, "data cut short: 0 of 4294967280 bytes"},
      {"exact.bin", 91, 91, ""},
      {"crc.txt", 11, 1u << 20, "wrong checksum: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto entry = archive->Find(c.name);
    ASSERT_TRUE(entry);
    ByteBuffer bytes;
    const Extracted extracted = archive->Extract(*entry, bytes);
    if (entry->stored) {
      EXPECT_EQ(bytes.size(), c.size);
    } else {
      // Every packed entry here starts with the same 91 bytes.
      ASSERT_GE(bytes.size(), std::min<std::size_t>(c.size, 91));
      EXPECT_EQ(ByteBuffer(bytes.begin(), bytes.begin() + std::min<std::size_t>(c.size, 91)),
                ByteBuffer(std::min<std::size_t>(c.size, 91), 'x'));
    }
    EXPECT_EQ(extracted.size, bytes.size());
    EXPECT_EQ(extracted.crc, Crc32(bytes.data(), bytes.size()));
    EXPECT_LE(bytes.capacity(), c.mostMemory == kPackedLimit
                                    ? UnpackLimit(entry->packedSize, entry->unpackedSize)
                                    : c.mostMemory);
    EXPECT_EQ(extracted.Damage(*entry).rfind(c.damage, 0), 0u) << extracted.Damage(*entry);
    EXPECT_EQ(extracted.Intact(*entry), *c.damage == '\0');
  }
  // The literal, the match and its eight repeats.
  ByteBuffer exact;
  archive->Load("exact.bin", exact);
  EXPECT_EQ(exact, ByteBuffer(91, 'x'));
}

TEST(EntryBounds, LoadWarnsOncePerDamagedEntryAndLoadsItAsItIs) {
  const TempDir folder;
  FileBlock bad = StoredFile("textures.script", "abc");
  bad.fileCrc ^= 0xFF;
  ArchiveWriter writer(/*scramble=*/true);
  writer.Add(bad);
  writer.Add(StoredFile("demo.script", "fine"));
  const std::string path = folder.Write("demo.dat", writer.Bytes());
  const auto archive = Archive::Open(path);

  testing::internal::CaptureStderr();
  ByteBuffer bytes;
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(archive->Load("textures.script", bytes));
  ASSERT_TRUE(archive->Load("demo.script", bytes));
  const std::string warnings = testing::internal::GetCapturedStderr();
  EXPECT_EQ(warnings, path +
                          ": textures.script: wrong checksum: CRC-32 352441c2, the archive says "
                          "3524413d; loaded as it is\n");
  ASSERT_TRUE(archive->Load("textures.script", bytes));
  EXPECT_EQ(bytes, (ByteBuffer{'a', 'b', 'c'}));
}

}  // namespace
