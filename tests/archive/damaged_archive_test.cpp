// Real archives cut short and with flipped bits: the reader keeps what lies before the damage,
// never yields more than an entry's size nor fails in any other way than with its own texts.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>

#include "archive/archive.h"
#include "archive/load_failure.h"
#include "base/limits.h"
#include "support/fixtures.h"
#include "support/temp_dir.h"
#include "tools/common/file_io.h"

namespace {

const char* const kArchives[] = {"Rar2.rar", "rar202-comment-nopsw.rar", "rar2-unix-owner.rar"};

std::map<std::string, ByteBuffer> ExtractAll(Archive& archive) {
  std::map<std::string, ByteBuffer> files;
  for (const auto& [name, entry] : archive.directory()) archive.Load(name, files[name]);
  return files;
}

TEST(DamagedArchive, CutShortKeepsEveryEntryBeforeTheCut) {
  SKIP_WITHOUT_FIXTURES();
  const TempDir folder;
  for (const char* file : kArchives) {
    const auto whole = Archive::Open(FixturePath(file));
    const auto reference = ExtractAll(*whole);
    const auto bytes = ReadWholeFile(FixturePath(file));
    // Every block boundary and the bytes around it, and a sample of the rest.
    std::set<std::size_t> cuts;
    for (const auto& [name, entry] : whole->directory()) {
      for (const std::size_t at :
           {std::size_t{entry.offset}, std::size_t{entry.offset} + entry.packedSize}) {
        for (std::size_t near = at - std::min<std::size_t>(at, 40); near <= at + 1; ++near)
          cuts.insert(near);
      }
    }
    for (std::size_t at = 0; at < bytes.size(); at += 211) cuts.insert(at);
    for (const std::size_t cut : cuts) {
      if (cut > bytes.size()) continue;
      SCOPED_TRACE(std::string(file) + " cut at " + std::to_string(cut));
      const std::string path =
          folder.Write("cut.dat", std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + cut));
      const auto archive = Archive::Open(path);
      const auto files = ExtractAll(*archive);
      for (const auto& [name, entry] : archive->directory()) {
        ASSERT_TRUE(reference.count(name)) << "an entry that was not there: " << name;
        const ByteBuffer& file = files.at(name);
        if (std::size_t{entry.offset} + entry.packedSize <= cut) {
          EXPECT_EQ(file, reference.at(name)) << name;
        } else {
          // What the cut leaves: never more than the entry, and for a stored one its first bytes.
          EXPECT_LE(file.size(), entry.unpackedSize) << name;
          if (entry.stored) {
            EXPECT_TRUE(std::equal(file.begin(), file.end(), reference.at(name).begin())) << name;
          }
        }
      }
      // An entry is lost only when its header does not fit before the cut.
      for (const auto& [name, entry] : whole->directory()) {
        if (entry.offset <= cut) {
          EXPECT_TRUE(archive->Find(name)) << name;
        }
      }
    }
  }
}

TEST(DamagedArchive, FlippedBitsNeverBreakTheReader) {
  SKIP_WITHOUT_FIXTURES();
  const TempDir folder;
  std::mt19937 random(20261218);
  for (const char* file : kArchives) {
    const auto bytes = ReadWholeFile(FixturePath(file));
    for (int round = 0; round < 150; ++round) {
      auto damaged = bytes;
      const int flips = 1 + round % 8;
      for (int i = 0; i < flips; ++i) {
        // Half of the flips land in the first 200 bytes, where the headers are.
        const std::size_t span =
            round % 2 ? damaged.size() : std::min<std::size_t>(200, damaged.size());
        damaged[random() % span] ^= static_cast<std::uint8_t>(1u << (random() % 8));
      }
      const std::string path = folder.Write("flipped.dat", damaged);
      try {
        const auto archive = Archive::Open(path);
        // A flipped size may claim gigabytes; what is extracted follows the data instead.
        for (const auto& [name, entry] : archive->directory()) {
          ByteBuffer out;
          archive->Load(name, out);
          EXPECT_LE(out.size(), entry.unpackedSize);
          EXPECT_LE(out.capacity(),
                    std::max<std::size_t>(bytes.size() * limits::kMostBytesPerPackedByte,
                                          2 * bytes.size() + (1u << 20)));
        }
      } catch (const LoadFailure& failure) {
        EXPECT_EQ(failure.what(), "File " + path + " is corrupt");
      }
    }
  }
}

}  // namespace
