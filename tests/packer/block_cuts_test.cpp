// Where the best level's blocks end and which code lengths they get: cuts that land on the very
// token where the data changes, and lengths chosen for runs where their table set gets cheaper.
#include <gtest/gtest.h>

#include <cmath>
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

TEST(BlockCuts, LengthsChosenForRunsBeatSwapsBetweenNearNeighbours) {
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

TEST(BlockCuts, LengthsRefittedForRunsKeepEveryTableComplete) {
  // One to four tables of differences of sound, as short audio blocks have: counts falling off on
  // both sides of zero, a little uneven, none in the far tails. Refitted lengths never cost more
  // than fitted ones, and cost less on the whole.
  std::mt19937 random(11);
  std::uint64_t fittedTotal = 0, refittedTotal = 0;
  for (int tableCount = 1; tableCount <= 4; ++tableCount) {
    std::vector<std::vector<std::uint32_t>> counts(
        tableCount, std::vector<std::uint32_t>(method20::kAudioSymbols));
    std::vector<std::uint8_t> lengths;
    for (int t = 0; t < tableCount; ++t) {
      for (int s = 0; s < 256; ++s) {
        const double spread = 6.0 + 3 * t;
        const double expected = 60 * std::exp(-std::min(s, 256 - s) / spread);
        counts[t][s] = static_cast<std::uint32_t>(expected * (0.8 + 0.4 * (random() % 100) / 100));
      }
      counts[t][method20::kAudioNewTables] = 1;
      const auto fitted = BuildCodeLengths(counts[t], method20::kMaxCodeLength);
      lengths.insert(lengths.end(), fitted.begin(), fitted.end());
    }
    const std::vector<std::span<const std::uint32_t>> tables(counts.begin(), counts.end());
    const TableSetWriter::Header header = {true, tableCount};
    auto bitsOf = [&](std::span<const std::uint8_t> all) {
      std::uint64_t bits = TableSetWriter().Cost(header, all);
      for (std::size_t i = 0; i < all.size(); ++i) {
        bits += std::uint64_t{counts[i / method20::kAudioSymbols][i % method20::kAudioSymbols]} *
                all[i];
      }
      return bits;
    };
    const std::uint64_t fittedBits = bitsOf(lengths);
    const bool changed = TableSetWriter().RefitForRuns(header, tables, lengths);
    EXPECT_EQ(changed, bitsOf(lengths) < fittedBits) << tableCount;
    EXPECT_LE(bitsOf(lengths), fittedBits) << tableCount;
    fittedTotal += fittedBits;
    refittedTotal += bitsOf(lengths);
    for (int t = 0; t < tableCount; ++t) {
      double kraft = 0;
      for (int s = 0; s < method20::kAudioSymbols; ++s) {
        const std::uint8_t length = lengths[t * method20::kAudioSymbols + s];
        EXPECT_EQ(length == 0, counts[t][s] == 0)
            << tableCount << " table " << t << " symbol " << s;
        EXPECT_LE(length, method20::kMaxCodeLength);
        if (length != 0) kraft += std::ldexp(1.0, -length);
      }
      EXPECT_DOUBLE_EQ(kraft, 1.0) << tableCount << " table " << t;
    }
  }
  EXPECT_LT(refittedTotal, fittedTotal);
}

}  // namespace
