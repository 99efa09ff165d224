// The compressor against the decoder in memory: every kind of data at every level, and the
// codes the method offers each showing up where the data calls for them.
#include "tools/packer/method20_compressor.h"

#include <gtest/gtest.h>

#include "archive/memory_input.h"
#include "archive/unpack.h"
#include "corpus.h"
#include "tools/packer/synthetic_data.h"

namespace {

std::vector<std::uint8_t> Unpack(const std::vector<std::uint8_t>& packed, std::size_t size) {
  MemoryInput input(packed);
  std::vector<std::uint8_t> out(size, 0xEE);
  UnpackEntry(input, out.data(), static_cast<std::uint32_t>(packed.size()),
              static_cast<std::uint32_t>(size));
  return out;
}

class CompressorLevel : public testing::TestWithParam<int> {};

TEST_P(CompressorLevel, DecoderGivesBackEveryKindOfData) {
  const Method20Compressor compressor(GetParam());
  CompressionStatistics total;
  for (const CorpusFile& file : Corpus()) {
    CompressionStatistics statistics;
    const auto packed = compressor.Compress(file.bytes, &statistics);
    EXPECT_EQ(Unpack(packed, file.bytes.size()), file.bytes) << file.name;
    for (int kind = 0; kind < 5; ++kind) total.tokens[kind] += statistics.tokens[kind];
    for (int c = 1; c <= 4; ++c) total.audioBlocks[c] += statistics.audioBlocks[c];
    total.deltaTableSets += statistics.deltaTableSets;
    total.normalBlocks += statistics.normalBlocks;
  }
  // Literals, repeat-last, old distances, short matches and matches all carry data, and the
  // sound and image inputs go to the audio mode with their own channel counts.
  for (int kind = 0; kind < 5; ++kind) EXPECT_GT(total.tokens[kind], 0u) << "token kind " << kind;
  EXPECT_GT(total.audioBlocks[1], 0u);
  EXPECT_GT(total.audioBlocks[2], 0u);
  EXPECT_GT(total.audioBlocks[3], 0u);
  EXPECT_GT(total.audioBlocks[4], 0u);
  EXPECT_GT(total.normalBlocks, 0u);
}

INSTANTIATE_TEST_SUITE_P(Levels, CompressorLevel,
                         testing::Range(Method20Compressor::kMinLevel,
                                        Method20Compressor::kMaxLevel + 1));

TEST(Compressor, SwitchesModesAndDeltaCodesTablesWithinOneEntry) {
  // Normal and audio blocks in turn, each table set after the first sent as differences where
  // that is shorter. The text at the end takes more than one block at every level, so that
  // table sets also follow others fitted to data like theirs.
  std::vector<std::uint8_t> mixed = Corpus().back().bytes;
  const auto text = synthetic::Text(300000, 7);
  mixed.insert(mixed.end(), text.begin(), text.end());
  for (int level : {Method20Compressor::kDefaultLevel, Method20Compressor::kMaxLevel}) {
    CompressionStatistics statistics;
    const auto packed = Method20Compressor(level).Compress(mixed, &statistics);
    EXPECT_EQ(Unpack(packed, mixed.size()), mixed) << "level " << level;
    EXPECT_GT(statistics.normalBlocks, 1u);
    EXPECT_GT(statistics.audioBlocks[3] + statistics.audioBlocks[4], 1u);
    EXPECT_GT(statistics.deltaTableSets, 0u);
  }
}

// Repeats where the audio mode tempts: a loop of sound, noise that comes back, packed data
// (which the audio mode would shrink by a fraction of a percent), text and the mixed input. Each
// comes back whole at the default and the best level, within the size it must reach, and the
// best level is never the larger.
TEST(Compressor, FindsRepeatsInEveryModeAndTheBestLevelNeverLoses) {
  const auto looped = synthetic::LoopedSound(100000, 10, 7);
  const auto noise = synthetic::RepeatedNoise(30000, 40000, 8);
  const auto& mixed = Corpus().back().bytes;
  const auto packed = Method20Compressor(Method20Compressor::kDefaultLevel).Compress(mixed);
  struct Case {
    const char* name;
    const std::vector<std::uint8_t>& bytes;
    std::size_t most;  // the largest packed size allowed
  } cases[] = {
      {"text", Corpus()[3].bytes, Corpus()[3].bytes.size() / 4},
      {"looped sound", looped, 200000},
      {"repeated noise", noise, 72000},
      {"packed data", packed, packed.size() + packed.size() / 200},
      {"mixed", mixed, mixed.size() / 2},
  };
  for (const Case& c : cases) {
    std::size_t sizes[2];
    int i = 0;
    for (const int level : {Method20Compressor::kDefaultLevel, Method20Compressor::kMaxLevel}) {
      CompressionStatistics statistics;
      const auto out = Method20Compressor(level).Compress(c.bytes, &statistics);
      EXPECT_EQ(Unpack(out, c.bytes.size()), c.bytes) << c.name << ", level " << level;
      EXPECT_LE(out.size(), c.most) << c.name << ", level " << level;
      if (&c.bytes == &packed) {
        for (int channels = 1; channels <= 4; ++channels) {
          EXPECT_EQ(statistics.audioBlocks[channels], 0u) << "level " << level;
        }
      }
      sizes[i++] = out.size();
    }
    EXPECT_LE(sizes[1], sizes[0]) << c.name;
  }
}

TEST(Compressor, HigherLevelsPackSmaller) {
  const auto& text = Corpus()[3].bytes;
  const auto fastest = Method20Compressor(1).Compress(text).size();
  const auto best = Method20Compressor(5).Compress(text).size();
  EXPECT_LT(best, fastest);
}

TEST(Compressor, RejectsLevelsOutsideTheRange) {
  EXPECT_THROW(Method20Compressor(0), std::invalid_argument);
  EXPECT_THROW(Method20Compressor(6), std::invalid_argument);
}

}  // namespace
