// The reference archives written by the format's own packing tool: their directories, and the
// CRC-32 the tool stored for every file it packed.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "archive/crc32.h"
#include "archive/load_failure.h"
#include "support/fixtures.h"
#include "support/process.h"
#include "support/temp_dir.h"

using namespace std::string_literals;

namespace {

// What the directory must say about one entry, and the CRC-32 of its unpacked bytes, which is
// compared with a checksum computed over the loaded data.
struct ExpectedEntry {
  std::string name;
  std::uint32_t packedSize;
  std::uint32_t unpackedSize;
  bool stored;
  std::uint32_t crc;
};

// The entries must stand in the directory's sorted order, because the test walks both lists in
// step. An empty list means that the archive opens but none of its blocks is taken.
struct FixtureCase {
  const char* file;
  std::vector<ExpectedEntry> entries;
};

// The list is built on the first call and lives until the program ends, so callers may hold the
// reference. Names with the s suffix keep their embedded zero byte; a plain literal would be cut
// there.
const std::vector<FixtureCase>& Readable() {
  static const std::vector<FixtureCase> cases = {
      {"Rar2.rar",
       {
           {"????.txt\x00\x04UB5AB\xc0\x02"s, 2706, 15498, false, 0x9bd160fa},
           {"exe\\test.exe", 18349, 45056, false, 0xcfb109c8},
           {"jpg\\test.jpg", 38952, 40372, false, 0x088814e3},
       }},
      {"rar202-comment-nopsw.rar",
       {
           {"FILE1.TXT", 7, 7, true, 0x7a197dba},
           {"FILE2.TXT", 7, 7, true, 0x785fc3e3},
       }},
      {"rar2-unix-owner.rar", {{"file.txt", 17, 4, false, 0x7e3265a8}}},
      {"rar202-comment-psw.rar", {}},  // encrypted entries
      {"Rar15.rar", {}},               // version 15, directories
      {"rar15-comment.rar", {}},
      {"Rar.rar", {}},  // version 29
  };
  return cases;
}

// These fail as a whole when opened, unlike the archives above with an empty list, whose blocks
// are merely skipped.
const char* const kRejected[] = {"Rar2.multi.rar", "rar3-vols.part1.rar", "rar3-solid.rar"};

TEST(FixtureArchives, DirectoriesAndExtractedCrcs) {
  SKIP_WITHOUT_FIXTURES();
  for (const auto& fixture : Readable()) {
    SCOPED_TRACE(fixture.file);
    const auto archive = Archive::Open(FixturePath(fixture.file));
    EXPECT_FALSE(archive->scrambled());
    // Must stop the test on a mismatch, since the iterator below advances once per expected entry
    // and would run past the end of a shorter directory.
    ASSERT_EQ(archive->directory().size(), fixture.entries.size());
    auto found = archive->directory().begin();
    for (const auto& expected : fixture.entries) {
      EXPECT_EQ(found->first, expected.name);
      EXPECT_EQ(found->second.packedSize, expected.packedSize);
      EXPECT_EQ(found->second.unpackedSize, expected.unpackedSize);
      EXPECT_EQ(found->second.stored, expected.stored);
      ByteBuffer bytes;
      ASSERT_TRUE(archive->Load(expected.name, bytes));
      ASSERT_EQ(bytes.size(), expected.unpackedSize);
      EXPECT_EQ(Crc32(bytes.data(), bytes.size()), expected.crc) << "entry " << expected.name;
      ++found;
    }
  }
}

TEST(FixtureArchives, MultiVolumeAndSolidAreCorrupt) {
  SKIP_WITHOUT_FIXTURES();
  for (const char* file : kRejected) {
    const std::string path = FixturePath(file);
    try {
      Archive::Open(path);
      ADD_FAILURE() << file << " was accepted";
    } catch (const LoadFailure& failure) {
      EXPECT_EQ(failure.what(), "File " + path + " is corrupt");
    }
  }
}

// The player's own archive: "demo.dat" in the working directory, with its fixed texts, and a
// failed first opening that the next call tries again.
TEST(FixtureArchives, PlayerArchiveInTheWorkingDirectory) {
  SKIP_WITHOUT_FIXTURES();
  const TempDir folder;
  // Declared after the folder and therefore destroyed before it. The player's archive is opened by
  // a relative name, so it is looked up in this directory.
  const WorkingDirectory inside(folder.path());
  auto expectFailure = [](const std::string& text) {
    try {
      Archive::Instance();
      ADD_FAILURE() << "opened";
    } catch (const LoadFailure& failure) {
      EXPECT_EQ(failure.what(), text);
    }
  };
  // Needs a process in which the player's archive has not been opened yet: once an opening
  // succeeds the same instance is returned from then on, and no failure could be seen here.
  expectFailure("Cannot open file demo.dat");
  std::filesystem::copy_file(FixturePath("rar3-solid.rar"), "demo.dat");
  expectFailure("File demo.dat is corrupt");
  // copy_file refuses to overwrite an existing file, so the rejected archive has to go first.
  std::filesystem::remove("demo.dat");
  std::filesystem::copy_file(FixturePath("rar202-comment-nopsw.rar"), "demo.dat");

  ByteBuffer bytes{1, 2, 3};
  // The stored name is in capitals, so this look-up misses, and a miss must leave the caller's
  // buffer untouched.
  EXPECT_FALSE(Archive::LoadFile("file1.txt", bytes));
  EXPECT_EQ(bytes, (ByteBuffer{1, 2, 3}));
  ASSERT_TRUE(Archive::LoadFile("FILE1.TXT", bytes));
  EXPECT_EQ(Crc32(bytes.data(), bytes.size()), 0x7a197dbau);
  EXPECT_EQ(&Archive::Instance(), &Archive::Instance());
}

// Each entry of an archive listed by lsar, keyed by where its data starts.
std::map<std::uint32_t, int> UnarIndexesByOffset(const std::string& path) {
  const auto listing = RunProcess({"lsar", "-j", path});
  std::map<std::uint32_t, int> indexes;
  // [^] also matches line breaks, so one match can span several lines of the listing. The lazy *?
  // pairs each offset with the nearest index after it; a greedy match would run on to the last
  // index in the listing.
  const std::regex entry(R"re("Offset": (\d+)[^]*?"XADIndex": (\d+))re");
  for (std::sregex_iterator it(listing.output.begin(), listing.output.end(), entry), end; it != end;
       ++it) {
    indexes[static_cast<std::uint32_t>(std::stoul((*it)[1]))] = std::stoi((*it)[2]);
  }
  return indexes;
}

TEST(FixtureArchives, SameBytesAsUnar) {
  SKIP_WITHOUT_FIXTURES();
  if (!HaveProgram("unar") || !HaveProgram("lsar")) GTEST_SKIP() << "unar is not installed";
  int compared = 0;
  for (const auto& fixture : Readable()) {
    const std::string path = FixturePath(fixture.file);
    const auto indexes = UnarIndexesByOffset(path);
    const auto archive = Archive::Open(path);
    for (const auto& [name, entry] : archive->directory()) {
      SCOPED_TRACE(std::string(fixture.file) + ": " + name);
      // Entries are matched by the offset of their data and then picked by index, because a name
      // such as the one with a zero byte cannot be passed as a program argument.
      const auto index = indexes.find(entry.offset);
      ASSERT_NE(index, indexes.end()) << "lsar lists no entry with data at " << entry.offset;
      const auto reference =
          RunProcess({"unar", "-q", "-o", "-", "-i", path, std::to_string(index->second)});
      ASSERT_EQ(reference.exitStatus, 0) << reference.errors;
      ByteBuffer ours;
      ASSERT_TRUE(archive->Load(name, ours));
      EXPECT_EQ(std::string(ours.begin(), ours.end()), reference.output);
      ++compared;
    }
  }
  // Three entries from the first archive, two from the second and one from the third; the others
  // have none. Without this count the test would also pass if the loops compared nothing. It has
  // to change along with the list in Readable.
  EXPECT_EQ(compared, 6);
}

}  // namespace
