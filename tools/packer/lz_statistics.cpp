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

void LzStatistics::Remove(const LzStatistics& other) {
  for (int s = 0; s < kMainSymbols; ++s) main[s] -= other.main[s];
  for (int s = 0; s < kDistanceSymbols; ++s) distance[s] -= other.distance[s];
  for (int s = 0; s < kRepeatSymbols; ++s) repeat[s] -= other.repeat[s];
  extraBits -= other.extraBits;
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

// The search of code lengths for cheaper table sets: passes over each table, the most a change
// may add to the symbols' bits (a set rarely gets cheaper by more), the rarest symbols of a
// length tried as partners of a change, and rounds of the search under a bit-length code
// refitted to its last result.
constexpr int kSearchPasses = 4;
constexpr std::int64_t kMostSymbolBits = 8;
constexpr std::size_t kPartners = 8;
constexpr int kRefits = 3;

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

// Changes to a few lengths of one table at a time that keep the code complete and make the set,
// by nearbyBits, cheaper than they make the symbols, whose bits under lengths are symbolBits,
// dearer: two lengths swapped, or one length shortened by one and two equal to it lengthened by
// one, or one lengthened and two one shorter than it shortened. Returns the symbols' bits after.
std::uint64_t ImproveTowardsRuns(
    const std::array<std::span<const std::uint32_t>, 3>& counts, const std::array<int, 3>& offsets,
    const std::function<std::size_t(std::span<const std::uint8_t>)>& nearbyBits,
    std::uint64_t symbolBits, std::vector<std::uint8_t>& lengths) {
  std::uint64_t best = symbolBits + nearbyBits(lengths);
  for (int pass = 0; pass < kSearchPasses; ++pass) {
    bool improved = false;
    for (int table = 0; table < 3; ++table) {
      const std::span<const std::uint32_t> count = counts[table];
      const std::size_t size = count.size();
      std::uint8_t* own = lengths.data() + offsets[table];
      // Adds each change to its symbol's length, and keeps them when the whole gets cheaper.
      auto attempt = [&](std::initializer_list<std::pair<std::size_t, int>> changes) {
        std::int64_t change = 0;
        for (const auto& [symbol, by] : changes) {
          const int length = own[symbol] + by;
          if (length < 1 || length > kMaxCodeLength) return;
          change += static_cast<std::int64_t>(count[symbol]) * by;
        }
        if (change >= kMostSymbolBits) return;
        // Only a length that comes to equal a neighbour's can start or lengthen a run.
        bool joins = false;
        for (const auto& [symbol, by] : changes) {
          const int length = own[symbol] + by;
          joins = joins || (symbol > 0 && own[symbol - 1] == length) ||
                  (symbol + 1 < size && own[symbol + 1] == length);
        }
        if (!joins) return;
        for (const auto& [symbol, by] : changes)
          own[symbol] = static_cast<std::uint8_t>(own[symbol] + by);
        const std::uint64_t bits = nearbyBits(lengths) + symbolBits + change;
        if (bits < best) {
          best = bits;
          symbolBits += change;
          improved = true;
        } else {
          for (const auto& [symbol, by] : changes)
            own[symbol] = static_cast<std::uint8_t>(own[symbol] - by);
        }
      };
      // The used symbols of each length, rarest first: the cheapest partners of a change.
      std::array<std::vector<std::size_t>, kMaxCodeLength + 2> ofLength;
      for (std::size_t s = 0; s < size; ++s) {
        if (own[s] != 0) ofLength[own[s]].push_back(s);
      }
      for (auto& symbols : ofLength) {
        std::stable_sort(symbols.begin(), symbols.end(),
                         [&](std::size_t a, std::size_t b) { return count[a] < count[b]; });
        if (symbols.size() > kPartners) symbols.resize(kPartners);
      }
      for (std::size_t s = 0; s < size; ++s) {
        if (own[s] == 0) continue;
        for (std::size_t t = s + 1; t < size; ++t) {
          if (own[t] == 0 || own[s] == own[t]) continue;
          const int by = own[t] - own[s];
          attempt({{s, by}, {t, -by}});
        }
        const int x = own[s];
        for (const int by : {-1, 1}) {
          // Shortening s by one frees room for two of its length to grow by one; lengthening it
          // makes room for two of length x + 2 to shrink by one.
          const int partnerLength = by < 0 ? x : x + 2;
          if (partnerLength > kMaxCodeLength) continue;
          const auto& partners = ofLength[partnerLength];
          for (std::size_t i = 0; i < partners.size(); ++i) {
            for (std::size_t j = i + 1; j < partners.size(); ++j) {
              const std::size_t a = partners[i], b = partners[j];
              if (a == s || b == s || own[a] != partnerLength || own[b] != partnerLength ||
                  own[s] != x) {
                continue;
              }
              attempt({{s, by}, {a, -by}, {b, -by}});
            }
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
  // Then rounds under the bit-length code of the set as it stands: each table's lengths chosen
  // anew for runs under its prices where that is cheaper, then changes of a few lengths at a
  // time, which keep the code complete and may turn lengths into runs that cost less to send
  // than the symbols lose. The quick prices hold the bit-length code still; the exact ones have
  // the last word, and a code refitted to the changed set may open more changes.
  const std::array<std::span<const std::uint32_t>, 3> counts = {
      statistics.main, statistics.distance, statistics.repeat};
  std::uint64_t symbolBits = best - tableBits(lengths);
  std::vector<std::uint8_t> bestLengths = lengths;
  for (int round = 0; round < kRefits; ++round) {
    if (tables.RefitForRuns({}, counts, lengths)) symbolBits = SymbolBits(counts, lengths);
    symbolBits =
        ImproveTowardsRuns(counts, kOffsets, tables.NearbyPricer({}, lengths), symbolBits, lengths);
    const std::uint64_t bits = tableBits(lengths) + symbolBits;
    if (bits >= best) break;
    best = bits;
    bestLengths = lengths;
  }
  return LzCodes(std::move(bestLengths));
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
