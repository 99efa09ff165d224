// The decode table's look-up against the format's own decoding, written out here step by step,
// for every 16-bit pattern: whole codes, incomplete and oversubscribed ones.
#include "archive/decode_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

struct Decoded {
  int symbol;
  int length;
  bool operator==(const Decoded&) const = default;
};

// The format's decoding: limits and bases per length, then a search for the length.
Decoded FormatDecode(const std::vector<std::uint8_t>& lengths, std::uint32_t peek) {
  int count[16] = {};
  for (const auto length : lengths) ++count[length & 0xF];
  count[0] = 0;
  std::uint32_t limit[16] = {}, base[16] = {}, next[16] = {};
  std::uint32_t value = 0;
  for (int len = 1; len <= 15; ++len) {
    value = 2 * (value + count[len]);
    limit[len] = std::min<std::uint32_t>(value << (15 - len), 0xFFFF);
    base[len] = base[len - 1] + count[len - 1];
    next[len] = base[len];
  }
  std::vector<int> order(lengths.size(), 0);
  for (std::size_t s = 0; s < lengths.size(); ++s) {
    if (lengths[s] & 0xF) order[next[lengths[s] & 0xF]++] = static_cast<int>(s);
  }
  const std::uint32_t bits = peek & 0xFFFE;
  int len = 1;
  while (len < 15 && bits >= limit[len]) ++len;
  std::uint32_t k = base[len] + ((bits - limit[len - 1]) >> (16 - len));
  if (k >= lengths.size()) k = 0;
  return {order[k], len};
}

Decoded TableDecode(const DecodeTable& table, std::uint32_t peek) {
  BitCursor bits{.word = std::uint64_t{peek} << 48 | 0xABCDEF, .count = 56};
  const int symbol = table.Decode(bits);
  return {symbol, 56 - bits.count};
}

TEST(DecodeTable, LookUpGivesWhatTheFormatsSearchGives) {
  std::mt19937 random(19);
  std::vector<std::vector<std::uint8_t>> cases;
  // A whole code of 298 symbols with lengths up to 15, as a packer writes.
  std::vector<std::uint8_t> whole(298, 0);
  for (int s = 0; s < 14; ++s) whole[s] = static_cast<std::uint8_t>(s + 1);
  whole[14] = 15;
  whole[15] = 15;
  cases.push_back(whole);
  cases.push_back(std::vector<std::uint8_t>(298, 0));  // no codes at all
  cases.push_back(std::vector<std::uint8_t>(19, 1));   // oversubscribed
  // Whole codes of every shape, made by splitting a random code in two until enough symbols
  // have one, some with codes longer than the first level.
  for (int round = 0; round < 20; ++round) {
    std::vector<std::uint8_t> codes = {0};
    const std::size_t symbols = round % 2 ? 298 : 2 + random() % 46;
    while (codes.size() < symbols) {
      const std::size_t pick = random() % codes.size();
      if (codes[pick] == 15) continue;
      codes.push_back(++codes[pick]);
    }
    std::vector<std::uint8_t> lengths(symbols + random() % 8, 0);
    for (std::size_t s = 0; s < symbols; ++s) lengths[s] = codes[s];
    std::shuffle(lengths.begin(), lengths.end(), random);
    cases.push_back(lengths);
  }
  for (int round = 0; round < 40; ++round) {
    std::vector<std::uint8_t> lengths(round % 2 ? 298 : 48);
    for (auto& length : lengths)
      length = random() % 3 ? 0 : static_cast<std::uint8_t>(random() % 16);
    cases.push_back(lengths);
  }
  DecodeTable table;  // one table rebuilt, as the decoder does
  for (std::size_t c = 0; c < cases.size(); ++c) {
    table.Build(cases[c].data(), static_cast<int>(cases[c].size()));
    for (std::uint32_t peek = 0; peek < 0x10000; ++peek) {
      const Decoded want = FormatDecode(cases[c], peek);
      const Decoded got = TableDecode(table, peek);
      ASSERT_EQ(got.symbol, want.symbol) << "case " << c << ", peek " << peek;
      ASSERT_EQ(got.length, want.length) << "case " << c << ", peek " << peek;
    }
  }
}

}  // namespace
