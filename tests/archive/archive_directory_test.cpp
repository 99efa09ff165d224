// Directory rules on small archives written by the tests themselves.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "archive/load_failure.h"
#include "support/temp_dir.h"
#include "tools/common/archive_writer.h"

using namespace std::string_literals;

namespace {

// A consistent entry whose unpacked size equals its data length. Tests that need a contradiction
// change one field afterwards.
FileBlock Stored(const std::string& name, const std::string& content) {
  FileBlock block;
  block.name = name;
  block.data.assign(content.begin(), content.end());
  block.unpackedSize = static_cast<std::uint32_t>(content.size());
  return block;
}

// Takes the block by value, so the change touches a copy and many cases can start from the same
// block.
FileBlock With(FileBlock block, const std::function<void(FileBlock&)>& change) {
  change(block);
  return block;
}

// Returns the raw bytes rather than an open archive, so a test can cut, patch or extend them
// before they are written to disk.
std::vector<std::uint8_t> Build(const std::vector<FileBlock>& blocks, bool scramble = false,
                                std::uint16_t mainFlags = 0) {
  ArchiveWriter writer(scramble, mainFlags);
  for (const auto& block : blocks) writer.Add(block);
  return writer.Bytes();
}

class ArchiveDirectory : public ::testing::Test {
 protected:
  // Each call rewrites the same test.dat. Read what is needed from one archive before opening the
  // next, since the file beneath the first is replaced.
  std::unique_ptr<Archive> Open(const std::vector<std::uint8_t>& bytes) {
    return Archive::Open(folder_.Write("test.dat", bytes));
  }
  // Lists names in the directory's own order, which is sorted by bytes and not the order in which
  // the blocks were added.
  std::vector<std::string> Names(const std::vector<std::uint8_t>& bytes) {
    const auto archive = Open(bytes);
    std::vector<std::string> names;
    for (const auto& [name, entry] : archive->directory()) names.push_back(name);
    return names;
  }
  std::string Content(Archive& archive, const std::string& name) {
    ByteBuffer bytes;
    // A function that returns a value cannot use ASSERT, so a failed load is reported here and the
    // test goes on with whatever the buffer holds.
    EXPECT_TRUE(archive.Load(name, bytes)) << name;
    return {bytes.begin(), bytes.end()};
  }
  TempDir folder_;
};

TEST_F(ArchiveDirectory, WhichEntriesAreTaken) {
  const auto plain = Stored("plain", "x");
  struct Case {
    const char* what;
    FileBlock block;
    bool taken;
  };
  const Case cases[] = {
      {"version 20", With(plain, [](auto& b) { b.version = 20; }), true},
      {"version 16", With(plain, [](auto& b) { b.version = 16; }), true},
      {"version 15", With(plain, [](auto& b) { b.version = 15; }), false},
      {"version 29", With(plain, [](auto& b) { b.version = 29; }), false},
      {"DOS directory", With(plain, [](auto& b) { b.attributes = 0x10; }), false},
      {"encrypted", With(plain, [](auto& b) { b.flags = 0x04; }), false},
      {"continued from a volume", With(plain, [](auto& b) { b.flags = 0x01; }), false},
      {"continued in a volume", With(plain, [](auto& b) { b.flags = 0x02; }), false},
      {"comment flag on the entry", With(plain, [](auto& b) { b.flags = 0x08; }), true},
      {"other block type", With(plain, [](auto& b) { b.type = 0x7A; }), false},
      {"Unix file, mode 0664",
       With(plain, [](auto& b) { b.hostSystem = 3, b.attributes = 0100664; }), true},
      {"Unix directory", With(plain, [](auto& b) { b.hostSystem = 3, b.attributes = 040755; }),
       false},
      {"packed", With(plain, [](auto& b) { b.method = 0x33; }), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A following entry shows that skipping moves on to the next block correctly.
    const auto names = Names(Build({c.block, Stored("after", "y")}));
    // "after" comes first although it was added second, because the directory sorts its names.
    const std::vector<std::string> expected =
        c.taken ? std::vector<std::string>{"after", "plain"} : std::vector<std::string>{"after"};
    EXPECT_EQ(names, expected);
  }
}

TEST_F(ArchiveDirectory, MainHeaderFlags) {
  // Bits 0x01, 0x04 and 0x08 each reject the whole archive, and mixing them with others does not
  // help: 0x0D is all three together, and 0x109 is 0x01 and 0x08 beside 0x100, which the second
  // loop accepts by itself.
  for (const std::uint16_t flags : {0x01, 0x04, 0x08, 0x0D, 0x109}) {
    const std::string path = folder_.Write("flags.dat", Build({Stored("a", "1")}, false, flags));
    try {
      Archive::Open(path);
      // Reached only when Open returns without throwing.
      ADD_FAILURE() << "flags " << flags << " accepted";
    } catch (const LoadFailure& failure) {
      EXPECT_EQ(failure.what(), "File " + path + " is corrupt");
    }
  }
  for (const std::uint16_t flags : {0x02, 0x10, 0x40, 0x80, 0x100}) {
    EXPECT_EQ(Names(Build({Stored("a", "1")}, false, flags)), std::vector<std::string>{"a"})
        << "flags " << flags;
  }
}

TEST_F(ArchiveDirectory, ScrambledArchivesReadTheSame) {
  const std::vector<FileBlock> blocks = {Stored("one", "first file"), Stored("two", "second")};
  auto scrambled = Build(blocks, true);
  // Only the fourth marker byte decides; the others may hold anything.
  scrambled[0] = scrambled[1] = 0;
  const auto archive = Open(scrambled);
  EXPECT_TRUE(archive->scrambled());
  EXPECT_EQ(Content(*archive, "one"), "first file");
  EXPECT_EQ(Content(*archive, "two"), "second");
  EXPECT_FALSE(Open(Build(blocks))->scrambled());
}

TEST_F(ArchiveDirectory, NamesAreExactByteStrings) {
  const auto archive = Open(
      Build({Stored("Name.txt", "upper"), Stored("name.txt", "lower"), Stored("dir\\file", "back"),
             Stored("", "empty name"), Stored("a\0b"s, "with zero"), Stored("name.txt", "later")}));
  EXPECT_EQ(Content(*archive, "Name.txt"), "upper");
  EXPECT_EQ(Content(*archive, "name.txt"), "later");  // the last of two wins
  EXPECT_EQ(Content(*archive, ""), "empty name");
  EXPECT_EQ(Content(*archive, "a\0b"s), "with zero");
  EXPECT_EQ(Content(*archive, "dir\\file"), "back");
  // Each of these is near a stored name: other case, other slash, a leading space. "a" must not
  // match "a\0b", which it would if names ended at the first zero byte.
  for (const std::string missing : {"NAME.TXT", "dir/file", "a", " name.txt"}) {
    EXPECT_FALSE(archive->Find(missing)) << missing;
  }
  std::vector<std::string> order;
  for (const auto& [name, entry] : archive->directory()) order.push_back(name);
  // Six blocks give five names because "name.txt" occurs twice. The comparison is by byte value,
  // so the capital N (0x4E) sorts before the small letters.
  EXPECT_EQ(order, (std::vector<std::string>{"", "Name.txt", "a\0b"s, "dir\\file", "name.txt"}));
}

TEST_F(ArchiveDirectory, StoredEntryIsReadByItsUnpackedSize) {
  auto shorter = Stored("short", "0123456789");
  // Ten bytes are stored but only four are claimed, so loading must stop after "0123".
  shorter.unpackedSize = 4;
  auto empty = Stored("empty", "");
  const auto archive = Open(Build({shorter, empty, Stored("next", "abc")}));
  EXPECT_EQ(Content(*archive, "short"), "0123");
  // The buffer starts with old content to show that loading an empty entry succeeds and clears it,
  // rather than leaving the two bytes in place.
  ByteBuffer bytes{9, 9};
  EXPECT_TRUE(archive->Load("empty", bytes));
  EXPECT_TRUE(bytes.empty());
}

TEST_F(ArchiveDirectory, DamagedOrShortArchives) {
  const auto good = Build({Stored("good", "ok")});
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    std::vector<std::string> names;
  };
  std::vector<Case> cases;
  cases.push_back({"ends after the main header", Build({}), {}});
  // The marker takes 7 bytes and the main header 13, so 12 bytes end 5 bytes into the main header.
  // Such a file opens with an empty directory instead of failing.
  cases.push_back({"shorter than a main header",
                   std::vector<std::uint8_t>(good.begin(), good.begin() + 12),
                   {}});
  cases.push_back({"empty file", {}, {}});
  // A header cut off by the end of the file ends the scan; what came before stays.
  auto cut = Build({Stored("good", "ok"), Stored("cut", "gone")});
  // The last 10 bytes are the 4 data bytes of "gone" and the final 6 bytes of its header, so the
  // header itself is incomplete.
  cut.resize(cut.size() - 10);
  cases.push_back({"last header cut off", cut, {"good"}});
  // A header size of 0 would never move on.
  auto stuck = good;
  // Seven bytes make up the fixed start of a block header, and the last two are its size. The 40
  // zeros added next keep the file from simply ending here, so the scan has to stop because of the
  // size.
  stuck.insert(stuck.end(), {0, 0, 0x74, 0, 0, 0, 0});
  stuck.resize(stuck.size() + 40, 0);
  cases.push_back({"header size 0", stuck, {"good"}});
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Names(c.bytes), c.names);
  }
}

TEST_F(ArchiveDirectory, SizesThatWrapEndTheScan) {
  auto bytes = Build({Stored("first", "x"), Stored("second", "y")});
  // The first file block starts at 7 + 13; its packed size lies 7 bytes in.
  const std::size_t packedSize = 20 + 7;
  // With a packed size of 0xFFFFFFFF, adding it to the data's position goes past 32 bits. The scan
  // must not wrap round to an earlier offset; it ends there, and "first" is left out as well
  // although its header is complete.
  bytes[packedSize] = bytes[packedSize + 1] = bytes[packedSize + 2] = bytes[packedSize + 3] = 0xFF;
  EXPECT_TRUE(Names(bytes).empty());
}

}  // namespace
