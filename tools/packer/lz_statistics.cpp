#include "tools/packer/lz_statistics.h"

#include <algorithm>
#include <cmath>
#include <functional>

using namespace method20;

void LzStatistics::Add(const LzStatistics& other) {
  for (int s = 0; s < kMainSymbols; ++s) main[s] += other.main[s];
  for (int s = 0; s < kDistanceSymbols; ++s) distance[s] += other.distance[s];
  for (int s = 0; s < kRepeatSymbols; ++s) repeat[s] += other.repeat[s];
  extraBits += other.extraBits;
}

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

namespace {

// Neighbouring used symbols whose counts lie within a factor of 2^spread of each other all get
// the mean of their run, so that their codes come out equal and cost one run to send.
std::vector<std::uint32_t> SmoothedForRuns(std::span<const std::uint32_t> counts, double spread) {
  std::vector<std::uint32_t> smoothed(counts.begin(), counts.end());
  const double factor = std::exp2(spread);
  for (std::size_t i = 0; i < counts.size();) {
    if (counts[i] == 0) {
      ++i;
      continue;
    }
    std::uint32_t low = counts[i], high = counts[i];
    std::uint64_t sum = counts[i];
    std::size_t end = i + 1;
    for (; end < counts.size() && counts[end] != 0; ++end) {
      const std::uint32_t newLow = std::min(low, counts[end]);
      const std::uint32_t newHigh = std::max(high, counts[end]);
      if (newHigh > newLow * factor) break;
      low = newLow;
      high = newHigh;
      sum += counts[end];
    }
    const auto mean =
        static_cast<std::uint32_t>(std::max<std::uint64_t>(1, (sum + (end - i) / 2) / (end - i)));
    std::fill(smoothed.begin() + static_cast<std::ptrdiff_t>(i),
              smoothed.begin() + static_cast<std::ptrdiff_t>(end), mean);
    i = end;
  }
  return smoothed;
}

// Counts with a share of the total added as the previous lengths would have it, for the
// symbols used in both, so that more lengths come out as they were.
std::vector<std::uint32_t> TowardsPrevious(std::span<const std::uint32_t> counts,
                                           std::span<const std::uint8_t> previous, double weight) {
  std::uint64_t total = 0;
  for (const std::uint32_t count : counts) total += count;
  std::vector<std::uint32_t> blended(counts.begin(), counts.end());
  for (std::size_t s = 0; s < counts.size(); ++s) {
    if (counts[s] != 0 && previous[s] != 0) {
      blended[s] +=
          static_cast<std::uint32_t>(weight * static_cast<double>(total) * std::exp2(-previous[s]));
    }
  }
  return blended;
}

constexpr int kSwapPasses = 2;
constexpr std::size_t kSwapReach = 16;

// Whether a length put at position i would equal a neighbour's, the only way a swap can shorten
// the runs that send the lengths.
bool JoinsNeighbour(const std::uint8_t* lengths, std::size_t size, std::size_t i,
                    std::uint8_t length) {
  return (i > 0 && lengths[i - 1] == length) || (i + 1 < size && lengths[i + 1] == length);
}

struct Candidate {
  std::vector<std::uint8_t> lengths;
  std::uint64_t bits;  // of the table's symbols under them
};

// The distinct fits of one table: to its counts first, then to each smoothed form of them.
std::vector<Candidate> CandidatesFor(std::span<const std::uint32_t> counts,
                                     std::span<const std::uint8_t> previous) {
  std::vector<std::vector<std::uint32_t>> forms;
  forms.emplace_back(counts.begin(), counts.end());
  for (const double spread : {0.125, 0.25, 0.375, 0.5, 0.75, 1.0, 1.25, 1.5, 2.0, 3.0, 4.0}) {
    forms.push_back(SmoothedForRuns(counts, spread));
  }
  if (!previous.empty()) {
    for (const double weight : {0.25, 0.5, 1.0, 2.0}) {
      forms.push_back(TowardsPrevious(counts, previous, weight));
    }
  }
  std::vector<Candidate> candidates;
  for (const auto& form : forms) {
    Candidate candidate{BuildCodeLengths(form, kMaxCodeLength), 0};
    for (std::size_t s = 0; s < counts.size(); ++s) {
      candidate.bits += static_cast<std::uint64_t>(counts[s]) * candidate.lengths[s];
    }
    const bool known = std::any_of(candidates.begin(), candidates.end(), [&](const Candidate& c) {
      return c.lengths == candidate.lengths;
    });
    if (!known) candidates.push_back(std::move(candidate));
  }
  return candidates;
}

// Swaps lengths between symbols up to kSwapReach apart where that makes a run and the set, by
// nearbyBits, gets cheaper than the symbols, whose bits under lengths are symbolBits, get
// dearer. Swapping two lengths keeps the code complete. Returns the symbols' bits after.
std::uint64_t SwapTowardsRuns(
    const std::array<std::span<const std::uint32_t>, 3>& counts, const std::array<int, 3>& offsets,
    const std::function<std::size_t(std::span<const std::uint8_t>)>& nearbyBits,
    std::uint64_t symbolBits, std::vector<std::uint8_t>& lengths) {
  std::uint64_t best = symbolBits + nearbyBits(lengths);
  for (int pass = 0; pass < kSwapPasses; ++pass) {
    bool improved = false;
    for (int table = 0; table < 3; ++table) {
      const std::size_t size = counts[table].size();
      std::uint8_t* own = lengths.data() + offsets[table];
      for (std::size_t s = 0; s < size; ++s) {
        for (std::size_t t = s + 1; t < std::min(size, s + 1 + kSwapReach); ++t) {
          if (own[s] == 0 || own[t] == 0 || own[s] == own[t]) continue;
          if (!JoinsNeighbour(own, size, s, own[t]) && !JoinsNeighbour(own, size, t, own[s])) {
            continue;
          }
          const std::int64_t change = (static_cast<std::int64_t>(counts[table][s]) -
                                       static_cast<std::int64_t>(counts[table][t])) *
                                      (own[t] - own[s]);
          std::swap(own[s], own[t]);
          const std::uint64_t bits = nearbyBits(lengths) + symbolBits + change;
          if (bits < best) {
            best = bits;
            symbolBits += change;
            improved = true;
          } else {
            std::swap(own[s], own[t]);
          }
        }
      }
    }
    if (!improved) break;
  }
  return symbolBits;
}

}  // namespace

LzCodes LzCodes::FitWithTables(const LzStatistics& statistics, const TableSetWriter& tables) {
  const std::span<const std::uint8_t> previous = tables.previous();
  auto tableBits = [&](std::span<const std::uint8_t> lengths) { return tables.Cost({}, lengths); };
  constexpr std::array<int, 3> kOffsets = {0, kMainSymbols, kMainSymbols + kDistanceSymbols};
  const bool hasPrevious = previous.size() >= static_cast<std::size_t>(kTableSize);
  auto previousOf = [&](int table, std::size_t size) {
    return hasPrevious ? previous.subspan(kOffsets[table], size) : std::span<const std::uint8_t>();
  };
  const std::array<std::vector<Candidate>, 3> candidates = {
      CandidatesFor(statistics.main, previousOf(0, kMainSymbols)),
      CandidatesFor(statistics.distance, previousOf(1, kDistanceSymbols)),
      CandidatesFor(statistics.repeat, previousOf(2, kRepeatSymbols))};
  std::array<std::size_t, 3> chosen{};
  std::vector<std::uint8_t> lengths(kTableSize);
  auto place = [&](int table, std::size_t index) {
    const auto& fitted = candidates[table][index].lengths;
    std::copy(fitted.begin(), fitted.end(), lengths.begin() + kOffsets[table]);
  };
  auto bitsOf = [&]() {
    std::uint64_t bits = tableBits(lengths);
    for (int table = 0; table < 3; ++table) bits += candidates[table][chosen[table]].bits;
    return bits;
  };
  for (int table = 0; table < 3; ++table) place(table, 0);
  std::uint64_t best = bitsOf();
  // One table at a time, the others held, while a change saves bits.
  for (bool improved = true; improved;) {
    improved = false;
    for (int table = 0; table < 3; ++table) {
      for (std::size_t index = 0; index < candidates[table].size(); ++index) {
        if (index == chosen[table]) continue;
        const std::size_t was = chosen[table];
        chosen[table] = index;
        place(table, index);
        const std::uint64_t bits = bitsOf();
        if (bits < best) {
          best = bits;
          improved = true;
        } else {
          chosen[table] = was;
          place(table, was);
        }
      }
    }
  }
  // Then swaps of lengths between near neighbours, which keep the code complete and may turn
  // lengths into runs that cost less to send than the symbols lose.
  const std::vector<std::uint8_t> described = lengths;
  const std::uint64_t describedBits = best;
  const std::uint64_t symbolBits =
      SwapTowardsRuns({statistics.main, statistics.distance, statistics.repeat}, kOffsets,
                      tables.NearbyPricer({}, lengths), best - tableBits(lengths), lengths);
  // The quick prices hold the bit-length code still; the exact ones have the last word.
  if (tableBits(lengths) + symbolBits >= describedBits) return LzCodes(described);
  return LzCodes(std::move(lengths));
}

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
