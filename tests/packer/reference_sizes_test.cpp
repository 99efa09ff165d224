// The real packing tool's best mode took 18349 + 38952 + 2706 = 60007 bytes for the three files
// of Rar2.rar; level 5 must not take more.
#include <gtest/gtest.h>

#include "archive/archive.h"
#include "support/fixtures.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "tools/common/file_io.h"

namespace {

// Upper bound for the packed data of all three files together; a single file may exceed its own
// share.
constexpr std::uint32_t kReferenceTotal = 60007;

TEST(ReferenceSizes, LevelFiveBeatsTheRealToolOnItsOwnFiles) {
  SKIP_WITHOUT_FIXTURES();
  if (!HaveProgram("unar")) GTEST_SKIP() << "unar is not installed: cannot unpack Rar2.rar";
  TempDir dir;
  // With -D unar makes no enclosing folder, so the files land directly in in/ and their names
  // match the entries packed below.
  const ProcessResult unpacked =
      RunProcess({"unar", "-q", "-D", "-o", dir.path() + "/in", FixturePath("Rar2.rar")});
  ASSERT_EQ(unpacked.exitStatus, 0) << unpacked.errors;

  const std::string out = dir.path() + "/best.dat";
  const ProcessResult packed = RunProcess({BuiltProgram("demotool"), "pack", "-o", out, "--level",
                                           "5", "--root", dir.path() + "/in", dir.path() + "/in"});
  ASSERT_EQ(packed.exitStatus, 0) << packed.errors;
  const auto archive = Archive::Open(out);
  ASSERT_EQ(archive->directory().size(), 3u);
  std::uint32_t total = 0;
  for (const auto& [name, entry] : archive->directory()) {
    // Counts packed data only, without the headers.
    total += entry.packedSize;
    ByteBuffer bytes;
    ASSERT_TRUE(archive->Load(name, bytes));
    // Size counts for nothing unless the contents come back exactly.
    EXPECT_TRUE(bytes == ReadWholeFile(dir.path() + "/in/" + name)) << name;
    // Puts each file's size in the test report, so a shift between files shows even while the
    // total passes.
    RecordProperty(name, std::to_string(entry.packedSize));
  }
  EXPECT_LE(total, kReferenceTotal);
}

}  // namespace
