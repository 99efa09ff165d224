// extract -d's writing: new files made in place, replaced ones swapped in whole, damaged
// entries leaving nothing, links at a file's name replaced and never written through, and the
// folders of one entry kept open for the next.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/process.h"
#include "support/temp_dir.h"
#include "support/test_files.h"
#include "tools/common/archive_writer.h"
#include "tools/common/file_io.h"

namespace fs = std::filesystem;

namespace {

std::string Text(const std::string& path) {
  const auto bytes = ReadWholeFile(path);
  return {bytes.begin(), bytes.end()};
}

TEST(ExtractFolder, WritesNewAndReplacedFilesAndLeavesNothingOfDamagedOnes) {
  const TempDir folder;
  const std::string target = folder.path() + "/out";
  fs::create_directories(target + "/a");
  folder.Write("out/old.txt", std::vector<std::uint8_t>{'o', 'l', 'd'});
  folder.Write("out/kept.txt", std::vector<std::uint8_t>{'k', 'e', 'p', 't'});
  folder.Write("outside.txt", std::vector<std::uint8_t>{'o', 'u', 't'});
  fs::create_symlink("../outside.txt", target + "/link.txt");

  ArchiveWriter writer(false);
  auto damaged = [](const std::string& name) {
    FileBlock block = StoredFile(name, "damaged");
    block.fileCrc ^= 1;
    return block;
  };
  // In name order, as they are written: folders come and go and come back.
  for (const char* name : {"a/b/one.txt", "a/b/two.txt", "a/three.txt", "c/four.txt", "link.txt",
                           "old.txt", "plain", "z/five.txt"}) {
    writer.Add(StoredFile(name, std::string("in ") + name));
  }
  writer.Add(damaged("a/b/bad.txt"));
  writer.Add(damaged("kept.txt"));
  writer.Add(StoredFile("plain/six.txt", "under a file"));
  const auto result = RunProcess(
      {BuiltProgram("demotool"), "extract", folder.Write("in.dat", writer.Bytes()), "-d", target});
  EXPECT_EQ(result.exitStatus, 1);

  for (const char* name : {"a/b/one.txt", "a/b/two.txt", "a/three.txt", "c/four.txt", "link.txt",
                           "old.txt", "plain", "z/five.txt"}) {
    EXPECT_EQ(Text(target + "/" + name), std::string("in ") + name) << name;
  }
  // The link itself was replaced; what it pointed at is as it was.
  EXPECT_FALSE(fs::is_symlink(target + "/link.txt"));
  EXPECT_EQ(Text(folder.path() + "/outside.txt"), "out");
  // A damaged entry leaves no new file, and an old file as it was.
  EXPECT_FALSE(fs::exists(target + "/a/b/bad.txt"));
  EXPECT_EQ(Text(target + "/kept.txt"), "kept");
  EXPECT_NE(result.errors.find("demotool extract: a/b/bad.txt: wrong checksum"), std::string::npos)
      << result.errors;
  EXPECT_NE(result.errors.find("/plain: cannot open: not a directory"), std::string::npos)
      << result.errors;
  // No temporary file stays behind anywhere.
  for (const auto& entry : fs::recursive_directory_iterator(target)) {
    EXPECT_NE(entry.path().filename().string().front(), '.') << entry.path();
  }
}

}  // namespace
