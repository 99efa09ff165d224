// demotool extract and test on damaged archives (with unar's verdicts beside ours) and on names
// that would land outside the target folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/printable.h"
#include "support/fixtures.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "support/test_files.h"
#include "tools/common/file_io.h"

namespace fs = std::filesystem;

namespace {

// Damages archives or gives their entries hostile names, then runs demotool as a child process and
// judges it by exit status, messages and the files left on disk. Archives come either from a
// fixture whose bytes are altered or from ArchiveWriter, and each is written to a temporary folder
// before the program reads it. Where unar is installed, its verdict on the same damaged archive is
// checked as well.
ProcessResult Demotool(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), BuiltProgram("demotool"));
  return RunProcess(arguments);
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(DemotoolExtract, DamagedEntriesFailAndLeaveNoFileAsUnarSays) {
  SKIP_WITHOUT_FIXTURES();
  const TempDir folder;
  // Both damaged copies derive from this one. The cut at 30000 also falls inside the packed data
  // of jpg\test.jpg, so the same entry fails in both cases, by checksum in one and by length in
  // the other.
  const auto whole = ReadWholeFile(FixturePath("Rar2.rar"));
  auto flipped = whole;
  flipped[20000] ^= 0x10;  // inside the packed data of jpg\test.jpg (18527 to 57479)
  const struct {
    const char* what;
    std::vector<std::uint8_t> bytes;
    const char* ours;
    const char* unars;
  } cases[] = {
      {"flipped", flipped, "wrong checksum: CRC-32 ", "Wrong checksum"},
      {"cut",
       {whole.begin(), whole.begin() + 30000},
       "data cut short: ",
       "Attempted to read more data than was available"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string archive = folder.Write(std::string(c.what) + ".rar", c.bytes);
    const std::string out = folder.path() + "/" + c.what + ".jpg";
    auto result = Demotool({"extract", archive, "jpg\\test.jpg", "-o", out});
    EXPECT_EQ(result.exitStatus, 1);
    // A search with rfind from position 0 can match only at the start, so the error has to begin
    // with this text.
    EXPECT_EQ(result.errors.rfind(std::string("demotool extract: jpg\\test.jpg: ") + c.ours, 0), 0u)
        << result.errors;
    EXPECT_FALSE(fs::exists(out));

    result = Demotool({"test", archive});
    EXPECT_EQ(result.exitStatus, 1);
    // Damage to one entry must not spoil the verdict on another: exe\test.exe still tests as OK
    // here and still extracts below, from the same archive.
    EXPECT_TRUE(Contains(result.output, "exe\\test.exe: OK\n")) << result.output;
    EXPECT_TRUE(Contains(result.output, std::string("jpg\\test.jpg: ") + c.ours)) << result.output;

    result = Demotool({"extract", archive, "exe\\test.exe", "-o", out});
    EXPECT_EQ(result.exitStatus, 0) << result.errors;
    fs::remove(out);

    if (HaveProgram("unar")) {
      // Both cases unpack into the same folder; -f makes unar overwrite what the first left there
      // instead of asking.
      const auto unar = RunProcess({"unar", "-o", folder.path() + "/unar", "-f", archive});
      EXPECT_TRUE(Contains(unar.output + unar.errors, c.unars)) << unar.output << unar.errors;
    }
  }
  // The untouched archive passes, so the failures above come from the damage.
  EXPECT_EQ(Demotool({"test", FixturePath("Rar2.rar")}).exitStatus, 0);
}

TEST(DemotoolTest, ScrambledArchivesAreCheckedToo) {
  const TempDir folder;
  FileBlock damaged = StoredFile("b.txt", "bytes");
  // Changes the recorded checksum and leaves the data as it was, so the entry unpacks in full and
  // fails at the comparison.
  damaged.fileCrc ^= 1;
  ArchiveWriter writer(/*scramble=*/true);
  writer.Add(StoredFile("a.txt", "fine"));
  writer.Add(damaged);
  const auto result = Demotool({"test", folder.Write("s.dat", writer.Bytes())});
  EXPECT_EQ(result.exitStatus, 1);
  // "a.txt: OK" and its newline take 10 characters, and the next line's "b." makes 12, so the two
  // results have to stand in this order.
  EXPECT_EQ(result.output.substr(0, 12), "a.txt: OK\nb.");
  EXPECT_TRUE(Contains(result.output, "b.txt: wrong checksum")) << result.output;
  EXPECT_TRUE(Contains(result.errors, "1 of 2 entries damaged")) << result.errors;
}

TEST(DemotoolExtract, EveryEntryBelowTheFolderAndNothingOutside) {
  const TempDir folder;
  const std::string target = folder.path() + "/out";
  fs::create_directories(target);
  fs::create_directories(folder.path() + "/elsewhere");
  // The link's target is resolved from the folder that holds the link, so out/link leads to
  // elsewhere beside out. The name link/x.txt looks harmless as text and can be refused only when
  // the folder is opened.
  fs::create_directory_symlink("../elsewhere", target + "/link");

  // 32 001 levels of folders, far past the system's path limit.
  std::string deep;
  for (int i = 0; i < 32000; ++i) deep += "a/";
  deep += "f";
  // One part of 300 bytes, over Linux's limit of 255 for a single name, in a path that is
  // otherwise short.
  const std::string longPart = "d/" + std::string(300, 'n');
  const struct {
    std::string name;
    const char* lands;  // below the target, or nullptr when refused
    const char* refusal;
  } cases[] = {
      {"top.txt", "top.txt", nullptr},
      {"src/a.txt", "src/a.txt", nullptr},
      {"src\\deep\\b.txt", "src/deep/b.txt", nullptr},
      {"./c.txt", "c.txt", nullptr},
      {"/etc/x", nullptr, "refused: an absolute name"},
      {"\\x.txt", nullptr, "refused: an absolute name"},
      {"C:x.txt", nullptr, "refused: a drive letter"},
      {"a/../../x.txt", nullptr, "refused: a .. part"},
      {"..\\x.txt", nullptr, "refused: a .. part"},
      {"dir/", nullptr, "refused: a folder's name"},
      {"link/x.txt", nullptr, "/link: cannot open: "},
      {"", nullptr, "refused: an empty name"},
      {deep, nullptr, "refused: longer than the system's path limit"},
      {longPart, nullptr, "refused: a part longer than the system's name limit"},
  };
  ArchiveWriter writer(false);
  // Each entry's content repeats its name, so a file found on disk tells which entry it came from.
  for (const auto& c : cases) writer.Add(StoredFile(c.name, "in " + c.name));
  const auto result =
      Demotool({"extract", folder.Write("names.dat", writer.Bytes()), "-d", target});
  // The status is 1 although some entries land: one run has to write the acceptable names and
  // report the refused ones.
  EXPECT_EQ(result.exitStatus, 1);
  for (const auto& c : cases) {
    // Cut to 60 characters because the deep name is 64001 bytes long.
    SCOPED_TRACE(Printable(c.name).substr(0, 60));
    if (c.lands) {
      const auto bytes = ReadWholeFile(target + "/" + c.lands);
      EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "in " + c.name);
    } else {
      EXPECT_TRUE(Contains(result.errors, "demotool extract: " + Printable(c.name) + ": ") &&
                  Contains(result.errors, c.refusal))
          << result.errors;
    }
  }
  EXPECT_TRUE(fs::is_empty(folder.path() + "/elsewhere"));
  // Both names with .. parts would end here: a/../../x.txt goes into a, back to out and up once
  // more.
  EXPECT_FALSE(fs::exists(folder.path() + "/x.txt"));
  // A refused name leaves no folders behind either, so the refusal has to come before the first of
  // its folders is made; the same goes for d below.
  EXPECT_FALSE(fs::exists(target + "/a"));
  EXPECT_FALSE(fs::exists(target + "/d"));
}

}  // namespace
