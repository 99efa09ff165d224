// demotool pack end to end: every kind of data at every level, plain and scrambled, read back by
// our reader and by Debian's unar, which checks each file's CRC on its own.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "archive/archive.h"
#include "archive/archive_format.h"
#include "archive/scramble.h"
#include "corpus.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "tools/common/file_io.h"

namespace fs = std::filesystem;

namespace {

struct RoundTrip {
  int level;  // 0: --store
  bool scramble;
  // Plain archives join names with '/' (a Unix host's entries), scrambled ones with '\\' (a
  // Windows host's).
  char separator() const { return scramble ? '\\' : '/'; }
  std::string Named(const std::string& folder, const std::string& file) const {
    return folder + separator() + file;
  }
};

void PrintTo(const RoundTrip& trip, std::ostream* out) {
  *out << "level " << trip.level << (trip.scramble ? ", scrambled" : "");
}

std::string Describe(const testing::TestParamInfo<RoundTrip>& info) {
  return (info.param.level == 0 ? std::string("Store")
                                : "Level" + std::to_string(info.param.level)) +
         (info.param.scramble ? "Scrambled" : "Plain");
}

// The same archive with the scrambling undone, for readers that know nothing of it.
std::vector<std::uint8_t> Descrambled(std::vector<std::uint8_t> bytes) {
  for (std::size_t i = archive_format::kMarkerSize; i < bytes.size(); ++i) {
    bytes[i] = scramble::Descramble(bytes[i]);
  }
  bytes[archive_format::kMarkerTestOffset] = archive_format::kPlainMarkerByte;
  return bytes;
}

class PackRoundTrip : public testing::TestWithParam<RoundTrip> {};

TEST_P(PackRoundTrip, OurReaderAndUnarGiveBackEveryFile) {
  const RoundTrip trip = GetParam();
  TempDir dir;
  // One file sits in a folder, so that names with a separator are covered; the program may
  // be run, which a Unix host's entry keeps.
  fs::create_directories(dir.path() + "/in/sub");
  for (const CorpusFile& file : Corpus()) {
    dir.Write((file.name == "text.txt" ? "in/sub/" : "in/") + file.name, file.bytes);
  }
  ::chmod((dir.path() + "/in/program.exe").c_str(), 0750);
  const std::string archivePath = dir.path() + "/out.dat";
  std::vector<std::string> command = {BuiltProgram("demotool"),
                                      "pack",
                                      "-o",
                                      archivePath,
                                      "--root",
                                      dir.path() + "/in",
                                      "--name-sep",
                                      std::string(1, trip.separator())};
  if (trip.level == 0) {
    command.push_back("--store");
  } else {
    command.insert(command.end(), {"--level", std::to_string(trip.level)});
  }
  if (trip.scramble) command.push_back("--scramble");
  command.push_back(dir.path() + "/in");
  const ProcessResult packed = RunProcess(command);
  ASSERT_EQ(packed.exitStatus, 0) << packed.errors;

  const auto archive = Archive::Open(archivePath);
  EXPECT_EQ(archive->scrambled(), trip.scramble);
  EXPECT_EQ(archive->directory().size(), Corpus().size());
  for (const CorpusFile& file : Corpus()) {
    const std::string name = file.name == "text.txt" ? trip.Named("sub", file.name) : file.name;
    const auto entry = archive->Find(name);
    ASSERT_TRUE(entry) << name;
    // Stored when asked, or when compressing would not have made the file smaller.
    if (trip.level == 0 || entry->stored) {
      EXPECT_TRUE(entry->stored) << name;
      EXPECT_EQ(entry->packedSize, file.bytes.size()) << name;
    }
    ByteBuffer bytes;
    ASSERT_TRUE(archive->Load(name, bytes));
    EXPECT_TRUE(bytes == file.bytes) << name;
  }

  if (!HaveProgram("unar")) GTEST_SKIP() << "unar is not installed: checked with our reader only";
  std::string plainPath = archivePath;
  if (trip.scramble) {
    plainPath = dir.path() + "/descrambled.dat";
    dir.Write("descrambled.dat", Descrambled(ReadWholeFile(archivePath)));
  }
  const ProcessResult unar =
      RunProcess({"unar", "-q", "-f", "-D", "-o", dir.path() + "/unar", plainPath});
  ASSERT_EQ(unar.exitStatus, 0) << unar.output << unar.errors;
  for (const CorpusFile& file : Corpus()) {
    std::string path = dir.path() + "/unar/" + (file.name == "text.txt" ? "sub/" : "") + file.name;
    // unar 1.10 splits this format's names at '\\' alone, whatever the host: a Unix host's
    // sub/text.txt comes out as sub_text.txt there.
    if (trip.separator() == '/' && !fs::exists(path)) {
      path = dir.path() + "/unar/" + (file.name == "text.txt" ? "sub_" : "") + file.name;
    }
    ASSERT_TRUE(fs::exists(path)) << path;
    EXPECT_TRUE(ReadWholeFile(path) == file.bytes) << file.name;
  }
  const auto permissions = fs::status(dir.path() + "/unar/program.exe").permissions();
  if (trip.separator() == '/') {
    EXPECT_EQ(permissions & fs::perms::owner_exec, fs::perms::owner_exec);
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, PackRoundTrip,
                         testing::Values(RoundTrip{0, false}, RoundTrip{1, false},
                                         RoundTrip{2, false}, RoundTrip{3, false},
                                         RoundTrip{4, false}, RoundTrip{5, false},
                                         RoundTrip{0, true}, RoundTrip{1, true}, RoundTrip{2, true},
                                         RoundTrip{3, true}, RoundTrip{4, true},
                                         RoundTrip{5, true}),
                         Describe);

}  // namespace
