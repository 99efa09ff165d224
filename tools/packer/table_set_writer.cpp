#include "tools/packer/table_set_writer.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "tools/packer/huffman_code.h"

using namespace method20;

namespace {

constexpr int kFieldBits = 4;  // each bit length is sent in 4 bits

// One bit-length symbol and the raw bits after it. A run sends its length less the shortest it can
// code: five zeros are kZerosShort with extra 2 in 3 bits.
struct Step {
  std::uint8_t symbol;
  std::uint8_t extra;
  std::uint8_t extraBits;
};

struct Steps {
  std::uint32_t bits = 0;  // of the steps under the prices they were chosen by
  std::vector<Step> steps;
  std::array<std::uint32_t, kBitLengthSymbols> frequencies{};
};

constexpr std::size_t kLongestRun = 138;  // lengths in one run of zeros

// The cheapest run costs of the lengths from each i in bottom..top on, down from top, into cost
// and equal (how many lengths from i on equal lengths[i]), both already filled past top. Each
// length is sent plain, or starts a run of zeros or a repeat of the length before it.
void SuffixCosts(std::span<const std::uint8_t> lengths, std::span<const std::uint8_t> base,
                 const std::array<int, kBitLengthSymbols>& price, std::size_t bottom,
                 std::size_t top, std::span<std::uint16_t> equal, std::span<std::uint32_t> cost) {
  const std::size_t n = lengths.size();
  // As in CodeRuns: the cheapest end of a long run of zeros in the stretch that ends at zerosEnd,
  // found afresh for a stretch first met part of the way down.
  std::size_t zerosEnd = n + 1, cheapestEnd = 0;
  for (std::size_t i = top + 1; i-- > bottom;) {
    equal[i] = static_cast<std::uint16_t>(
        i + 1 < n && lengths[i + 1] == lengths[i] ? equal[i + 1] + 1 : 1);
    const std::size_t same = std::min<std::size_t>(equal[i], kLongestRun);
    std::uint32_t best =
        static_cast<std::uint32_t>(price[(lengths[i] - base[i]) & 0xF]) + cost[i + 1];
    auto consider = [&](std::size_t run, int symbol, int extraBits) {
      best = std::min(best, static_cast<std::uint32_t>(price[symbol] + extraBits) + cost[i + run]);
    };
    if (lengths[i] == 0) {
      for (std::size_t run = 3; run <= std::min<std::size_t>(same, 10); ++run) {
        consider(run, kZerosShort, 3);
      }
      if (equal[i] >= 11 && equal[i] <= kLongestRun) {
        const std::size_t end = i + equal[i];
        if (end != zerosEnd) {
          zerosEnd = end;
          cheapestEnd = end;
          for (std::size_t e = end; e-- > i + 11;) {
            if (cost[e] <= cost[cheapestEnd]) cheapestEnd = e;
          }
        } else if (cost[i + 11] <= cost[cheapestEnd]) {
          cheapestEnd = i + 11;
        }
        consider(cheapestEnd - i, kZerosLong, 7);
      } else {
        for (std::size_t run = 11; run <= same; ++run) consider(run, kZerosLong, 7);
      }
    }
    if (i > 0 && lengths[i - 1] == lengths[i]) {
      for (std::size_t run = 3; run <= std::min<std::size_t>(same, 6); ++run) {
        consider(run, kRepeatPrevious, 2);
      }
    }
    cost[i] = best;
  }
}

// The cheapest run coding of lengths under the given bit-length prices (bits per symbol): costs
// by dynamic programming from the end, then the steps themselves only when asked for, each the
// first of the steps SuffixCosts weighs, in its order, that reaches the cheapest cost. Works in
// fixed buffers: the quick prices of nearby sets call it thousands of times a block.
Steps CodeRuns(std::span<const std::uint8_t> lengths, std::span<const std::uint8_t> base,
               const std::array<int, kBitLengthSymbols>& price, bool withSteps) {
  const std::size_t n = lengths.size();
  std::array<std::uint16_t, kAllLengths + 1> equal;
  std::array<std::uint32_t, kAllLengths + 1> cost;
  cost[n] = 0;
  if (n > 0) SuffixCosts(lengths, base, price, 0, n - 1, equal, cost);
  Steps result;
  result.bits = cost[0];
  if (!withSteps) return result;
  for (std::size_t i = 0; i < n;) {
    const std::size_t same = std::min<std::size_t>(equal[i], kLongestRun);
    Step step{static_cast<std::uint8_t>((lengths[i] - base[i]) & 0xF), 0, 0};
    std::size_t advance = 1;
    bool found = static_cast<std::uint32_t>(price[step.symbol]) + cost[i + 1] == cost[i];
    auto consider = [&](std::size_t run, int symbol, int extraBits, std::size_t extraBase) {
      if (found ||
          static_cast<std::uint32_t>(price[symbol] + extraBits) + cost[i + run] != cost[i]) {
        return;
      }
      found = true;
      step = {static_cast<std::uint8_t>(symbol), static_cast<std::uint8_t>(run - extraBase),
              static_cast<std::uint8_t>(extraBits)};
      advance = run;
    };
    if (lengths[i] == 0) {
      for (std::size_t run = 3; run <= std::min<std::size_t>(same, 10); ++run) {
        consider(run, kZerosShort, 3, 3);
      }
      for (std::size_t run = 11; run <= same; ++run) consider(run, kZerosLong, 7, 11);
    }
    if (i > 0 && lengths[i - 1] == lengths[i]) {
      for (std::size_t run = 3; run <= std::min<std::size_t>(same, 6); ++run) {
        consider(run, kRepeatPrevious, 2, 3);
      }
    }
    result.steps.push_back(step);
    ++result.frequencies[step.symbol];
    i += advance;
  }
  return result;
}

// Run costs of sets that differ from a reference set in a few lengths, as CodeRuns would give
// them. A step covers at most 138 lengths, and at most 6 unless they are zeros, so every coding
// has a step boundary within that reach below the first changed length; the cheapest coding is
// the cheapest over those boundaries of the reference's cost up to one plus the nearby set's cost
// from it on, recomputed only from just past the last change down to the reach.
class NearbyRuns {
 public:
  NearbyRuns(std::span<const std::uint8_t> lengths, std::span<const std::uint8_t> base,
             const std::array<int, kBitLengthSymbols>& price)
      : base_(base), price_(price) {
    Rebase(lengths);
  }

  std::uint32_t Bits(std::span<const std::uint8_t> nearby) {
    const std::size_t n = nearby.size();
    if (n != reference_.size()) return Rebase(nearby);
    std::size_t lo = 0;
    while (lo < n && nearby[lo] == reference_[lo]) ++lo;
    if (lo == n) return suffix_[0];
    std::size_t hi = n - 1;
    while (nearby[hi] == reference_[hi]) --hi;
    // The step over lengths[lo - 1] starts within this reach of it.
    std::size_t reach = 6;
    if (lo > 0 && nearby[lo - 1] == 0) {
      std::size_t zeros = 0;
      while (zeros < lo && zeros < kLongestRun && nearby[lo - 1 - zeros] == 0) ++zeros;
      reach = std::max(reach, zeros);
    }
    const std::size_t bottom = lo - std::min(lo, reach);
    const std::size_t top = std::min(hi + 1, n - 1);
    SuffixCosts(nearby, base_.first(n), price_, bottom, top, trialEqual_, trialSuffix_);
    std::uint32_t bits = std::numeric_limits<std::uint32_t>::max();
    for (std::size_t j = bottom; j <= lo; ++j) bits = std::min(bits, prefix_[j] + trialSuffix_[j]);
    std::copy(suffix_.begin() + static_cast<std::ptrdiff_t>(bottom),
              suffix_.begin() + static_cast<std::ptrdiff_t>(top + 1),
              trialSuffix_.begin() + static_cast<std::ptrdiff_t>(bottom));
    std::copy(equal_.begin() + static_cast<std::ptrdiff_t>(bottom),
              equal_.begin() + static_cast<std::ptrdiff_t>(top + 1),
              trialEqual_.begin() + static_cast<std::ptrdiff_t>(bottom));
    return bits;
  }

 private:
  // Makes lengths the reference; returns their cost.
  std::uint32_t Rebase(std::span<const std::uint8_t> lengths) {
    const std::size_t n = lengths.size();
    reference_.assign(lengths.begin(), lengths.end());
    equal_.assign(n + 1, 0);
    suffix_.assign(n + 1, 0);
    if (n > 0) SuffixCosts(lengths, base_.first(n), price_, 0, n - 1, equal_, suffix_);
    // prefix_[j]: the cheapest coding of the first j lengths, by the same steps forwards.
    prefix_.assign(n + 1, 0);
    std::size_t zeros = 0, same = 0;  // how many lengths up to j - 1 are zero, are equal
    for (std::size_t j = 1; j <= n; ++j) {
      const std::size_t p = j - 1;
      zeros = lengths[p] == 0 ? zeros + 1 : 0;
      same = p > 0 && lengths[p - 1] == lengths[p] ? same + 1 : 1;
      std::uint32_t best =
          prefix_[p] + static_cast<std::uint32_t>(price_[(lengths[p] - base_[p]) & 0xF]);
      auto consider = [&](std::size_t run, int symbol, int extraBits) {
        best = std::min(best,
                        prefix_[j - run] + static_cast<std::uint32_t>(price_[symbol] + extraBits));
      };
      for (std::size_t run = 3; run <= std::min<std::size_t>(zeros, 10); ++run) {
        consider(run, kZerosShort, 3);
      }
      for (std::size_t run = 11; run <= std::min<std::size_t>(zeros, kLongestRun); ++run) {
        consider(run, kZerosLong, 7);
      }
      // A repeat needs the length before its first to repeat.
      for (std::size_t run = 3; run <= 6 && run + 1 <= same; ++run) {
        consider(run, kRepeatPrevious, 2);
      }
      prefix_[j] = best;
    }
    trialEqual_ = equal_;
    trialSuffix_ = suffix_;
    return suffix_[0];
  }

  std::span<const std::uint8_t> base_;
  std::array<int, kBitLengthSymbols> price_;
  std::vector<std::uint8_t> reference_;
  std::vector<std::uint32_t> prefix_, suffix_;
  std::vector<std::uint16_t> equal_;
  // Copies of suffix_ and equal_ that a trial overwrites in part and puts back.
  std::vector<std::uint32_t> trialSuffix_;
  std::vector<std::uint16_t> trialEqual_;
};

// Bits per bit-length symbol under a bit-length code; symbols it leaves out as dear as the
// longest code.
std::array<int, kBitLengthSymbols> PricesOf(std::span<const std::uint8_t> bitLengths) {
  std::array<int, kBitLengthSymbols> price;
  for (int s = 0; s < kBitLengthSymbols; ++s) {
    price[s] = bitLengths[s] != 0 ? bitLengths[s] : kMaxCodeLength;
  }
  return price;
}

// The longest segment of equal lengths the choice of lengths for runs weighs (a longer run is
// priced as several), and the halvings of the price of code space it tries.
constexpr std::size_t kLongestSegment = 24;
constexpr int kBisections = 24;

// Lengths for one table's used symbols (its unused ones keep 0) for the fewest bits of symbols
// and of the runs that send them under the given bit-length prices, the code complete. The
// lengths come in segments of equal ones, each costing its first length plain and the rest in
// repeats of the previous; a price per unit of code space, found by bisection, holds the code
// within its space, and the room it leaves is filled by shortening the longest codes.
std::vector<std::uint8_t> LengthsForRuns(std::span<const std::uint32_t> counts,
                                         const std::array<int, kBitLengthSymbols>& price) {
  const std::size_t n = counts.size();
  std::size_t used = 0;
  for (const std::uint32_t count : counts) used += count != 0 ? 1 : 0;
  if (used <= 2) return BuildCodeLengths(counts, kMaxCodeLength);
  // runBits[v][k]: k equal lengths v after a different one.
  std::array<std::array<std::uint32_t, kLongestSegment + 1>, kMaxCodeLength + 1> runBits{};
  for (int v = 1; v <= kMaxCodeLength; ++v) {
    for (std::size_t k = 1; k <= kLongestSegment; ++k) {
      std::uint32_t bits = runBits[v][k - 1] + static_cast<std::uint32_t>(price[v]);
      for (std::size_t r = 3; r <= 6 && r < k; ++r) {
        bits = std::min(bits,
                        runBits[v][k - r] + static_cast<std::uint32_t>(price[kRepeatPrevious] + 2));
      }
      runBits[v][k] = bits;
    }
  }
  std::vector<std::uint64_t> prefix(n + 1, 0);
  for (std::size_t i = 0; i < n; ++i) prefix[i + 1] = prefix[i] + counts[i];
  constexpr std::uint32_t kSpace = 1u << kMaxCodeLength;
  std::vector<double> cost(n + 1);
  std::vector<std::uint8_t> value(n + 1);
  std::vector<std::size_t> from(n + 1);
  std::vector<std::uint8_t> lengths(n);
  // The same sums as written out, with the parts that do not depend on i computed once a price.
  std::array<std::array<double, kLongestSegment + 1>, kMaxCodeLength + 1> runCost{}, spaceCost{};
  for (int v = 1; v <= kMaxCodeLength; ++v) {
    for (std::size_t k = 1; k <= kLongestSegment; ++k) runCost[v][k] = runBits[v][k];
  }
  auto solve = [&](double spacePrice) {
    for (int v = 1; v <= kMaxCodeLength; ++v) {
      for (std::size_t k = 1; k <= kLongestSegment; ++k) {
        spaceCost[v][k] = spacePrice * static_cast<double>(k * (kSpace >> v));
      }
    }
    cost[0] = 0;
    for (std::size_t i = 1; i <= n; ++i) cost[i] = std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < n; ++i) {
      if (counts[i] == 0) {
        if (cost[i] < cost[i + 1]) {
          cost[i + 1] = cost[i];
          value[i + 1] = 0;
          from[i + 1] = i;
        }
        continue;
      }
      for (std::size_t k = 1; k <= kLongestSegment && i + k <= n && counts[i + k - 1] != 0; ++k) {
        const double symbols = static_cast<double>(prefix[i + k] - prefix[i]);
        // The first length of the cheapest, as trying them in turn would keep.
        double cheapest = std::numeric_limits<double>::infinity();
        int best = 0;
        for (int v = 1; v <= kMaxCodeLength; ++v) {
          const double c = cost[i] + runCost[v][k] + symbols * v + spaceCost[v][k];
          if (c < cheapest) {
            cheapest = c;
            best = v;
          }
        }
        if (cheapest < cost[i + k]) {
          cost[i + k] = cheapest;
          value[i + k] = static_cast<std::uint8_t>(best);
          from[i + k] = i;
        }
      }
    }
    std::uint64_t space = 0;
    for (std::size_t end = n; end > 0; end = from[end]) {
      for (std::size_t i = from[end]; i < end; ++i) {
        lengths[i] = value[end];
        if (value[end] != 0) space += kSpace >> value[end];
      }
    }
    return space;
  };
  // The dearer the space, the longer the codes: the cheapest price that fits.
  double low = 0, high = 1;
  while (solve(high) > kSpace) high *= 4;
  for (int step = 0; step < kBisections; ++step) {
    const double middle = (low + high) / 2;
    if (solve(middle) > kSpace) {
      low = middle;
    } else {
      high = middle;
    }
  }
  std::uint64_t space = solve(high);
  // Room left: shorten the most used of the longest codes until the code is complete; the room
  // is always a multiple of the space of the longest code.
  while (space < kSpace) {
    std::size_t pick = n;
    for (std::size_t i = 0; i < n; ++i) {
      if (lengths[i] > 1 && (kSpace >> lengths[i]) <= kSpace - space &&
          (pick == n || lengths[i] > lengths[pick] ||
           (lengths[i] == lengths[pick] && counts[i] > counts[pick]))) {
        pick = i;
      }
    }
    if (pick == n) return BuildCodeLengths(counts, kMaxCodeLength);
    space += kSpace >> lengths[pick];
    --lengths[pick];
  }
  return lengths;
}

}  // namespace

struct TableSetWriter::Plan {
  bool delta = false;
  Steps runs;
  std::vector<std::uint8_t> bitLengths;
  // Starts at the maximum so that the first plan costed replaces the empty one.
  std::size_t bits = std::numeric_limits<std::size_t>::max();
};

TableSetWriter::Plan TableSetWriter::Best(Header header,
                                          std::span<const std::uint8_t> lengths) const {
  static constexpr std::array<std::uint8_t, kAllLengths> kZeros{};
  const std::size_t headerBits = 2 + (header.audio ? 2 : 0) + kBitLengthSymbols * kFieldBits;
  Plan best;
  for (const bool delta : {false, true}) {
    if (delta && lengths.size() > previousSize_) continue;
    const std::span<const std::uint8_t> base =
        delta ? std::span<const std::uint8_t>(previous_) : std::span<const std::uint8_t>(kZeros);
    // Start from flat prices, then refit the bit-length code to the runs chosen a few times.
    std::array<int, kBitLengthSymbols> price;
    price.fill(5);
    for (int round = 0; round < 2; ++round) {
      Plan plan;
      plan.delta = delta;
      plan.runs = CodeRuns(lengths, base.first(lengths.size()), price, true);
      plan.bitLengths = BuildCodeLengths(plan.runs.frequencies, kMaxCodeLength);
      plan.bits = headerBits;
      for (const Step& step : plan.runs.steps) {
        plan.bits += plan.bitLengths[step.symbol] + step.extraBits;
      }
      price = PricesOf(plan.bitLengths);
      if (plan.bits < best.bits) best = std::move(plan);
    }
  }
  return best;
}

std::function<std::size_t(std::span<const std::uint8_t>)> TableSetWriter::NearbyPricer(
    Header header, std::span<const std::uint8_t> lengths) const {
  static constexpr std::array<std::uint8_t, kAllLengths> kZeros{};
  const Plan plan = Best(header, lengths);
  const std::array<int, kBitLengthSymbols> price = PricesOf(plan.bitLengths);
  const std::span<const std::uint8_t> base =
      plan.delta ? std::span<const std::uint8_t>(previous_) : std::span<const std::uint8_t>(kZeros);
  const std::size_t headerBits = 2 + (header.audio ? 2 : 0) + kBitLengthSymbols * kFieldBits;
  return [headerBits,
          runs = NearbyRuns(lengths, base, price)](std::span<const std::uint8_t> nearby) mutable {
    return headerBits + runs.Bits(nearby);
  };
}

bool TableSetWriter::RefitForRuns(Header header,
                                  std::span<const std::span<const std::uint32_t>> tables,
                                  std::vector<std::uint8_t>& lengths) const {
  auto bitsOf = [&](std::span<const std::uint8_t> all) {
    return Cost(header, all) + SymbolBits(tables, all);
  };
  const auto prices = PricesOf(Best(header, lengths).bitLengths);
  std::uint64_t best = bitsOf(lengths);
  bool changed = false;
  std::size_t offset = 0;
  for (const auto& counts : tables) {
    std::vector<std::uint8_t> trial = lengths;
    const auto fitted = LengthsForRuns(counts, prices);
    std::copy(fitted.begin(), fitted.end(), trial.begin() + static_cast<std::ptrdiff_t>(offset));
    const std::uint64_t bits = bitsOf(trial);
    if (bits < best) {
      best = bits;
      lengths = std::move(trial);
      changed = true;
    }
    offset += counts.size();
  }
  return changed;
}

std::size_t TableSetWriter::Cost(Header header, std::span<const std::uint8_t> lengths) const {
  return Best(header, lengths).bits;
}

bool TableSetWriter::Write(BitWriter& out, Header header, std::span<const std::uint8_t> lengths) {
  const Plan plan = Best(header, lengths);
  out.Put(header.audio ? 1 : 0, 1);
  out.Put(plan.delta ? 1 : 0, 1);
  // Channels 1..4 go out as 0..3 to fit 2 bits.
  if (header.audio) out.Put(static_cast<std::uint32_t>(header.channels - 1), 2);
  for (const std::uint8_t length : plan.bitLengths) out.Put(length, kFieldBits);
  const PrefixCode code(plan.bitLengths);
  for (const Step& step : plan.runs.steps) {
    code.Write(out, step.symbol);
    out.Put(step.extra, step.extraBits);
  }
  // lengths may hold at most kAllLengths entries, the size of previous_.
  std::copy(lengths.begin(), lengths.end(), previous_.begin());
  std::fill(previous_.begin() + static_cast<std::ptrdiff_t>(lengths.size()), previous_.end(), 0);
  previousSize_ = lengths.size();
  return plan.delta;
}
