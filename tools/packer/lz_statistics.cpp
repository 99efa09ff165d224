/*
 * Gathers symbol counts from tokens, fits the three code tables to them and estimates a block's
 * size without writing it. Fit appends the lengths in the order main, distance, repeat, and the
 * LzCodes constructor cuts them at the same offsets, so the two must change together.
 */
#include "tools/packer/lz_statistics.h"

#include <algorithm>

using namespace method20;

void LzStatistics::Add(const LzStatistics& other) {
  for (int s = 0; s < kMainSymbols; ++s) main[s] += other.main[s];
  for (int s = 0; s < kDistanceSymbols; ++s) distance[s] += other.distance[s];
  for (int s = 0; s < kRepeatSymbols; ++s) repeat[s] += other.repeat[s];
  extraBits += other.extraBits;
}

// Tokens must follow each other without gaps, since each one's position is the sum of the lengths
// before it.
void LzStatistics::AddTokens(std::span<const LzToken> tokens, std::span<const std::uint8_t> data,
                             std::uint32_t begin) {
  std::uint32_t position = begin;
  for (const LzToken& token : tokens) {
    if (token.kind == TokenKind::kLiteral) {
      ++main[data[position]];
    } else {
      Add(CodesOf(token, data[position]));
    }
    position += token.length;
  }
}

namespace {

// Appends the fitted lengths of one table.
template <std::size_t N>
void FitTable(const std::array<std::uint32_t, N>& frequencies, std::vector<std::uint8_t>& lengths) {
  // A table without used symbols still yields N zero lengths, which keeps the later offsets right.
  const auto fitted = BuildCodeLengths(frequencies, kMaxCodeLength);
  lengths.insert(lengths.end(), fitted.begin(), fitted.end());
}

}  // namespace

LzCodes LzCodes::Fit(const LzStatistics& statistics) {
  std::vector<std::uint8_t> lengths;
  lengths.reserve(kTableSize);
  FitTable(statistics.main, lengths);
  FitTable(statistics.distance, lengths);
  FitTable(statistics.repeat, lengths);
  return LzCodes(std::move(lengths));
}

// The member lengths is declared first and so is filled before the codes read it; allLengths is
// already moved from by then.
LzCodes::LzCodes(std::vector<std::uint8_t> allLengths)
    : lengths(std::move(allLengths)),
      main(std::span(lengths).first(kMainSymbols)),
      distance(std::span(lengths).subspan(kMainSymbols, kDistanceSymbols)),
      repeat(std::span(lengths).subspan(kMainSymbols + kDistanceSymbols, kRepeatSymbols)) {}

std::uint64_t EstimateBlockBits(const LzStatistics& statistics) {
  constexpr std::uint64_t kTableSetHeader = 2 + kBitLengthSymbols * 4;
  return kTableSetHeader + statistics.extraBits + EstimateCodedBits(statistics.main).total() +
         EstimateCodedBits(statistics.distance).total() +
         EstimateCodedBits(statistics.repeat).total();
}
