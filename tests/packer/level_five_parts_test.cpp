// The parts of the best level on their own: where the block splitter cuts, the repeat codes the
// optimal parser reaches for on long runs, and the codes the writer chooses with their tables and
// the quick prices it weighs them by.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "tools/packer/binary_tree_finder.h"
#include "tools/packer/block_splitter.h"
#include "tools/packer/match_cache.h"
#include "tools/packer/optimal_parser.h"
#include "tools/packer/synthetic_data.h"

namespace {

std::vector<std::uint8_t> Joined(const std::vector<std::vector<std::uint8_t>>& parts) {
  std::vector<std::uint8_t> all;
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

TEST(BlockSplitter, CutsWhereTheStatisticsChangeAndNowhereElse) {
  constexpr std::uint32_t kPart = 20000;
  constexpr std::size_t kPieceTokens = 64;
  const auto text = synthetic::Text(kPart, 3);
  const auto noise = synthetic::Noise(kPart, 4);
  const struct {
    const char* what;
    std::vector<std::uint8_t> data;
    std::vector<std::uint32_t> cuts;  // where blocks start, after the first
  } cases[] = {
      {"noise alone", noise, {}},
      {"text, then noise", Joined({text, noise}), {kPart}},
      {"text, noise, text", Joined({text, noise, text}), {kPart, 2 * kPart}},
  };
  for (const auto& c : cases) {
    // Literals only: every token is one byte, so a cut lands within a piece of the change.
    const std::vector<LzToken> tokens(c.data.size());
    const auto blocks = SplitWhereStatisticsChange(tokens, c.data, 0, kPieceTokens);
    ASSERT_EQ(blocks.size(), c.cuts.size() + 1) << c.what;
    std::size_t nextToken = 0;
    std::uint32_t nextByte = 0;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      EXPECT_EQ(blocks[i].firstToken, nextToken) << c.what;
      EXPECT_EQ(blocks[i].begin, nextByte) << c.what;
      if (i > 0) {
        EXPECT_NEAR(blocks[i].begin, c.cuts[i - 1], kPieceTokens) << c.what;
      }
      nextToken += blocks[i].tokenCount;
      nextByte = blocks[i].end;
    }
    EXPECT_EQ(nextToken, tokens.size()) << c.what;
    EXPECT_EQ(nextByte, c.data.size()) << c.what;
  }
}

// Against a search of every distance: for each length, the nearest copy that long, up to the
// nice length, the longest then lengthened as far as it goes, and none beyond the window; and
// the nearest pair within the short-match reach. Runs of one byte and long repeats make the
// trees replace equal strings; text and records make them deep.
TEST(BinaryTreeFinder, FindsTheNearestCopyOfEveryLength) {
  std::vector<std::uint8_t> data =
      Joined({synthetic::Text(3000, 5), std::vector<std::uint8_t>(700, 'a'),
              synthetic::MeshRecords(2000, 6), synthetic::Noise(500, 7)});
  const std::vector<std::uint8_t> copy(data.begin() + 100, data.begin() + 1500);
  data.insert(data.end(), copy.begin(), copy.end());
  constexpr int kWindowBits = 11;
  const std::uint32_t maxDistance = (1u << kWindowBits) - 1;
  for (const std::uint32_t nice : {16u, 258u}) {
    BinaryTreeFinder finder(data, {1 << 20, nice, 12, kWindowBits});
    Match found[MatchFinder::kMaxMatches];
    for (std::uint32_t position = 0; position < data.size(); ++position) {
      const int count = finder.Find(position, found);
      const std::uint32_t available = static_cast<std::uint32_t>(data.size()) - position;
      const std::uint32_t cap = std::min(nice, available);
      std::vector<Match> expected;
      std::uint32_t nearestPair = 0;
      for (std::uint32_t distance = 1; distance <= std::min(position, maxDistance); ++distance) {
        const std::uint32_t length = CommonLength(data, position, distance, cap);
        if (length >= (expected.empty() ? 3 : expected.back().length + 1)) {
          expected.push_back({length, distance});
        }
        if (nearestPair == 0 && distance <= 256 && length >= 2) nearestPair = distance;
      }
      if (!expected.empty() && expected.back().length == cap) {
        expected.back().length =
            CommonLength(data, position, expected.back().distance, method20::kMaxCopy);
      }
      ASSERT_EQ(count, static_cast<int>(expected.size())) << nice << " at " << position;
      for (int i = 0; i < count; ++i) {
        EXPECT_EQ(found[i].length, expected[i].length) << nice << " at " << position;
        EXPECT_EQ(found[i].distance, expected[i].distance) << nice << " at " << position;
      }
      EXPECT_EQ(finder.ShortDistance(), nearestPair) << nice << " at " << position;
    }
  }
}

// A run far longer than any copy: after one long copy, each further stretch of it is the same
// copy again, which the one-symbol repeat-last code says most cheaply, even though the
// old-distance codes cannot reach that length. The copy's length is the one whose repeats leave
// the least over.
TEST(OptimalParser, RepeatsALongCopyWithTheRepeatLastCode) {
  std::vector<std::uint8_t> data(1, 'x');
  data.resize(5000, 0);
  BinaryTreeFinder finder(data, {64, 258, 20, 20});
  MatchCache cache;
  cache.Fill(finder, 0, static_cast<std::uint32_t>(data.size()));
  OptimalParser parser(data, 258);
  CopyHistory history;
  std::vector<LzToken> tokens;
  parser.Parse(cache, 0, static_cast<std::uint32_t>(data.size()), PriceModel::Initial(), history,
               tokens);
  const auto first = std::find_if(tokens.begin(), tokens.end(), [](const LzToken& token) {
    return token.kind == TokenKind::kMatch;
  });
  ASSERT_NE(first, tokens.end());
  const std::uint32_t copy = first->length;
  std::size_t repeats = 0, covered = 0;
  for (const LzToken& token : tokens) {
    if (token.kind == TokenKind::kRepeatLast) {
      ++repeats;
      EXPECT_EQ(token.length, copy);
    }
    covered += token.length;
  }
  EXPECT_EQ(covered, data.size());
  EXPECT_GE(copy, 200u);
  EXPECT_GE(repeats, 15u);
  // Literals, the copy, its repeats, and the rest of the run in one step.
  EXPECT_LE(tokens.size(), repeats + 4);
}

// Lengths with the shapes real sets have: used stretches with runs of equal lengths, and gaps of
// zeros short, long, and longer than one run of zeros.
std::vector<std::uint8_t> RandomSet(std::mt19937& random) {
  std::vector<std::uint8_t> lengths;
  while (lengths.size() < static_cast<std::size_t>(method20::kTableSize)) {
    const std::size_t gaps[] = {1, 2, 5, 12, 40, 150};
    lengths.insert(lengths.end(), gaps[random() % 6], 0);
    const std::size_t used = 1 + random() % 30;
    for (std::size_t i = 0; i < used; ++i) {
      const auto length = static_cast<std::uint8_t>(1 + random() % 15);
      lengths.insert(lengths.end(), 1 + (random() % 4 == 0 ? random() % 9 : 0), length);
    }
  }
  lengths.resize(method20::kTableSize);
  return lengths;
}

TEST(TableSetWriter, PricesNearbySetsAsIfEachWereNew) {
  std::mt19937 random(11);
  for (int trial = 0; trial < 40; ++trial) {
    TableSetWriter tables;
    BitWriter sink;
    // Half the sets may be sent as differences from one before.
    if (trial % 2 == 1) tables.Write(sink, {}, RandomSet(random));
    const std::vector<std::uint8_t> reference = RandomSet(random);
    const auto nearby = tables.NearbyPricer({}, reference);
    for (int change = 0; change < 25; ++change) {
      std::vector<std::uint8_t> lengths = reference;
      const int changed = 1 + static_cast<int>(random() % 3);
      // Changes close together, and across the whole set.
      const std::size_t near = random() % lengths.size();
      for (int c = 0; c < changed; ++c) {
        const std::size_t at = change % 2 == 0 ? std::min(lengths.size() - 1, near + random() % 8)
                                               : random() % lengths.size();
        // Zeros too, which may join a run of zeros below them.
        lengths[at] = static_cast<std::uint8_t>(random() % 3 == 0 ? 0 : 1 + random() % 15);
      }
      // A pricer asked first about a set of another size prices the next one from scratch.
      auto fresh = tables.NearbyPricer({}, reference);
      fresh(std::span(lengths).first(lengths.size() - 1));
      EXPECT_EQ(nearby(lengths), fresh(lengths)) << trial << " " << change;
    }
    EXPECT_EQ(nearby(reference), tables.NearbyPricer({}, reference)(reference)) << trial;
  }
}

// Symbol bits under the lengths plus the set's bits as the writer would send it next.
std::uint64_t BitsWithTables(const LzStatistics& statistics, const LzCodes& codes,
                             const TableSetWriter& tables) {
  std::uint64_t bits = tables.Cost({}, codes.lengths);
  std::size_t next = 0;
  using Counts = std::span<const std::uint32_t>;
  for (const Counts counts :
       {Counts(statistics.main), Counts(statistics.distance), Counts(statistics.repeat)}) {
    for (const std::uint32_t count : counts) bits += std::uint64_t{count} * codes.lengths[next++];
  }
  return bits;
}

TEST(LzCodes, ChosenWithTablesStayCompleteAndNeverCostMore) {
  std::mt19937 random(7);
  TableSetWriter tables;
  BitWriter sink;
  for (int block = 0; block < 12; ++block) {
    // Skewed counts with gaps and near-equal neighbours, as real blocks have.
    LzStatistics statistics;
    auto fill = [&](std::span<std::uint32_t> counts) {
      for (std::uint32_t& count : counts) {
        count = random() % 3 == 0 ? 0 : 1 + (random() % 400) / (1 + random() % 40);
      }
    };
    fill(statistics.main);
    fill(statistics.distance);
    fill(statistics.repeat);
    const LzCodes chosen = LzCodes::FitWithTables(statistics, tables);
    const LzCodes fitted = LzCodes::Fit(statistics);
    EXPECT_LE(BitsWithTables(statistics, chosen, tables),
              BitsWithTables(statistics, fitted, tables))
        << block;
    std::size_t next = 0;
    for (const int size :
         {method20::kMainSymbols, method20::kDistanceSymbols, method20::kRepeatSymbols}) {
      double kraft = 0;
      for (int s = 0; s < size; ++s, ++next) {
        const std::uint8_t length = chosen.lengths[next];
        EXPECT_EQ(length == 0, fitted.lengths[next] == 0) << block << " symbol " << next;
        EXPECT_LE(length, method20::kMaxCodeLength);
        if (length != 0) kraft += std::ldexp(1.0, -length);
      }
      EXPECT_DOUBLE_EQ(kraft, 1.0) << block;
    }
    // Later blocks may send their sets as differences from this one.
    tables.Write(sink, {}, chosen.lengths);
  }
}

}  // namespace
