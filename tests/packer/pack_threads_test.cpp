// demotool pack on several threads: entries cut into pieces give the same archive on any
// number of threads, decode back through our reader and unar, and keep matches that reach
// back across a cut.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "archive/archive.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "tools/common/file_io.h"
#include "tools/packer/method20_compressor.h"
#include "tools/packer/synthetic_data.h"

namespace fs = std::filesystem;

namespace {

// Entries of several pieces each, and a few small ones: sound that runs across a cut, text
// with sound in the middle of a piece, and noise whose 200 KB repeat over and over, so that
// every piece after the first compresses only by copies of the bytes before its cut.
struct Input {
  std::string name;
  std::vector<std::uint8_t> bytes;
};
std::vector<Input> Inputs() {
  std::vector<std::uint8_t> mixed = synthetic::Text(1'600'000, 1);
  const std::vector<std::uint8_t> sound = synthetic::Pcm16Stereo(600'000, 2);
  mixed.insert(mixed.begin() + 900'000, sound.begin(), sound.end());
  const std::vector<std::uint8_t> chunk = synthetic::Noise(200'000, 3);
  std::vector<std::uint8_t> repeated;
  for (int i = 0; i < 12; ++i) repeated.insert(repeated.end(), chunk.begin(), chunk.end());
  return {{"mixed.bin", mixed},
          {"repeated.bin", repeated},
          {"sound.pcm", synthetic::Pcm16Stereo(2'300'000, 4)},
          {"small.txt", synthetic::Text(5'000, 5)},
          {"tiny.txt", {'a'}}};
}

TEST(PackThreads, EveryNumberOfThreadsGivesTheSameArchive) {
  TempDir dir;
  const std::vector<Input> inputs = Inputs();
  fs::create_directory(dir.path() + "/in");
  for (const Input& input : inputs) {
    dir.Write("in/" + input.name, input.bytes);
    if (input.bytes.size() > Method20Compressor::kPieceBytes) {
      ASSERT_GE(Method20Compressor::Pieces(input.bytes.size()).size(), 2u) << input.name;
    }
  }
  for (const int level : {1, 3}) {
    std::vector<std::uint8_t> first;
    for (const int threads : {1, 2, 7}) {
      const std::string out = dir.path() + "/" + std::to_string(threads) + ".dat";
      const ProcessResult packed = RunProcess(
          {BuiltProgram("demotool"), "pack", "-o", out, "--level", std::to_string(level),
           "--threads", std::to_string(threads), "--root", dir.path() + "/in", dir.path() + "/in"});
      ASSERT_EQ(packed.exitStatus, 0) << packed.errors;
      const std::vector<std::uint8_t> bytes = ReadWholeFile(out);
      if (first.empty()) {
        first = bytes;
      } else {
        EXPECT_TRUE(bytes == first) << "level " << level << ", " << threads << " threads";
      }
    }
    const std::string path = dir.path() + "/1.dat";
    const auto archive = Archive::Open(path);
    for (const Input& input : inputs) {
      const auto entry = archive->Find(input.name);
      ASSERT_TRUE(entry) << input.name;
      if (input.name == "repeated.bin") {
        // One chunk's worth and a little: the later pieces copy from the window.
        EXPECT_LT(entry->packedSize, 220'000u) << "level " << level;
      }
      ByteBuffer bytes;
      ASSERT_TRUE(archive->Load(input.name, bytes)) << input.name;
      EXPECT_TRUE(bytes == input.bytes) << input.name << " at level " << level;
    }
    if (!HaveProgram("unar")) continue;
    const std::string unarOut = dir.path() + "/unar" + std::to_string(level);
    const ProcessResult unar = RunProcess({"unar", "-q", "-f", "-D", "-o", unarOut, path});
    ASSERT_EQ(unar.exitStatus, 0) << unar.output << unar.errors;
    for (const Input& input : inputs) {
      EXPECT_TRUE(ReadWholeFile(unarOut + "/" + input.name) == input.bytes) << input.name;
    }
  }
}

// Level 5 too, on a smaller set: its pieces keep the level's fallback to the default level's
// parse, chosen for the whole entry.
TEST(PackThreads, LevelFiveIsTheSameOnEveryNumberOfThreads) {
  std::vector<std::uint8_t> data = synthetic::Pcm16Stereo(1'900'000, 6);
  const std::vector<std::uint8_t> text = synthetic::Text(300'000, 7);
  data.insert(data.begin() + 1'000'000, text.begin(), text.end());
  ASSERT_EQ(Method20Compressor::Pieces(data.size()).size(), 2u);
  TempDir dir;
  fs::create_directory(dir.path() + "/in");
  dir.Write("in/entry", data);
  std::vector<std::uint8_t> first;
  for (const int threads : {1, 2}) {
    const std::string out = dir.path() + "/" + std::to_string(threads) + ".dat";
    const ProcessResult packed =
        RunProcess({BuiltProgram("demotool"), "pack", "-o", out, "--level", "5", "--threads",
                    std::to_string(threads), "--root", dir.path() + "/in", dir.path() + "/in"});
    ASSERT_EQ(packed.exitStatus, 0) << packed.errors;
    if (first.empty()) {
      first = ReadWholeFile(out);
    } else {
      EXPECT_TRUE(ReadWholeFile(out) == first);
    }
  }
  ByteBuffer bytes;
  ASSERT_TRUE(Archive::Open(dir.path() + "/1.dat")->Load("entry", bytes));
  EXPECT_TRUE(bytes == data);
}

}  // namespace
