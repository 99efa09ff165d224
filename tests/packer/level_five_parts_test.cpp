// The parts of the best level on their own: where the block splitter cuts, and the repeat codes
// the optimal parser reaches for on long runs.
#include <gtest/gtest.h>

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

// A run far longer than any copy: after one full-length copy, each further stretch of it is
// the same copy again, which the one-symbol repeat-last code says most cheaply, even though the
// old-distance codes cannot reach that length.
TEST(OptimalParser, RepeatsALongCopyWithTheRepeatLastCode) {
  std::vector<std::uint8_t> data(1, 'x');
  data.resize(5000, 0);
  MatchFinder finder(data, {256, 258, 3, 20, 20});
  MatchCache cache;
  cache.Fill(finder, 0, static_cast<std::uint32_t>(data.size()));
  OptimalParser parser(data, 258);
  CopyHistory history;
  std::vector<LzToken> tokens;
  parser.Parse(cache, 0, static_cast<std::uint32_t>(data.size()), PriceModel::Initial(), history,
               tokens);
  std::size_t repeats = 0, covered = 0;
  for (const LzToken& token : tokens) {
    if (token.kind == TokenKind::kRepeatLast) {
      ++repeats;
      EXPECT_EQ(token.length, 258u);
    }
    covered += token.length;
  }
  EXPECT_EQ(covered, data.size());
  EXPECT_GE(repeats, 15u);
  EXPECT_LE(tokens.size(), 22u);
}

}  // namespace
