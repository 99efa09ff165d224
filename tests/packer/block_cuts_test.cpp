// Where the best level's blocks end and which code lengths they get: cuts that land on the very
// token where the data changes, and lengths changed together where their table set gets cheaper.
#include <gtest/gtest.h>

#include <random>

#include "tools/packer/block_splitter.h"
#include "tools/packer/lz_statistics.h"

namespace {

// Bytes drawn at random from [low, low + span).
std::vector<std::uint8_t> Drawn(std::size_t size, int low, int span, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<std::uint8_t> bytes(size);
  for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(low + random() % span);
  return bytes;
}

TEST(BlockCuts, LandOnTheTokenWhereTheAlphabetChanges) {
  // Off the grid of 64-token pieces, so that only the cut's own move can find them; alphabets
  // that share no byte, so that a cut one token off sends a needless symbol.
  constexpr std::size_t kFirst = 9013, kSecond = 7741, kThird = 8205;
  std::vector<std::uint8_t> data = Drawn(kFirst, 'a', 16, 1);
  const auto second = Drawn(kSecond, 0x80, 16, 2);
  const auto third = Drawn(kThird, '0', 8, 3);
  data.insert(data.end(), second.begin(), second.end());
  data.insert(data.end(), third.begin(), third.end());
  const std::vector<LzToken> tokens(data.size());  // literals: a token a byte
  constexpr std::uint32_t kBegin = 100;            // tokens need not start the data
  const std::vector<std::uint8_t> shifted = [&] {
    std::vector<std::uint8_t> bytes(kBegin, 0);
    bytes.insert(bytes.end(), data.begin(), data.end());
    return bytes;
  }();
  const auto blocks = SplitWhereStatisticsChange(tokens, shifted, kBegin, 64);
  ASSERT_EQ(blocks.size(), 3u);
  const std::size_t firsts[] = {0, kFirst, kFirst + kSecond};
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    EXPECT_EQ(blocks[i].firstToken, firsts[i]) << i;
    EXPECT_EQ(blocks[i].begin, kBegin + firsts[i]) << i;
    EXPECT_EQ(blocks[i].end, i + 1 < blocks.size() ? kBegin + firsts[i + 1] : shifted.size());
  }
}

// Symbol bits under the lengths plus the bits of their table set, sent first.
std::uint64_t BitsWithTables(const LzStatistics& statistics, const LzCodes& codes) {
  std::uint64_t bits = TableSetWriter().Cost({}, codes.lengths);
  for (int s = 0; s < method20::kMainSymbols; ++s) {
    bits += std::uint64_t{statistics.main[s]} * codes.lengths[s];
  }
  return bits;
}

TEST(BlockCuts, LengthsChangedTogetherBeatSwapsBetweenNearNeighbours) {
  // Blocks of a few dozen symbols of small, uneven counts, where the table set is a large share
  // of the bits; beside each, what fitting and swapping lengths no more than 16 symbols apart
  // reached with the same set writer.
  const struct {
    std::uint32_t seed;
    std::uint64_t swapsReached;
  } cases[] = {{166, 4316}, {125, 4203}, {67, 4038}};
  for (const auto& c : cases) {
    std::mt19937 random(c.seed);
    LzStatistics statistics;
    const int used = 20 + static_cast<int>(random() % 60);
    for (int s = 0; s < used; ++s) {
      statistics.main[s] = 1 + random() % (2 + c.seed % 7 * 3);
    }
    const LzCodes fitted = LzCodes::Fit(statistics);
    const LzCodes chosen = LzCodes::FitWithTables(statistics, TableSetWriter());
    EXPECT_LT(BitsWithTables(statistics, chosen), c.swapsReached) << c.seed;
    for (int s = 0; s < method20::kMainSymbols; ++s) {
      EXPECT_EQ(chosen.lengths[s] == 0, fitted.lengths[s] == 0) << c.seed << " symbol " << s;
    }
  }
}

}  // namespace
