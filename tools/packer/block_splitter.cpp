#include "tools/packer/block_splitter.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "tools/packer/huffman_code.h"
#include "tools/packer/table_set_writer.h"

namespace {

struct Piece {
  TokenBlock block;
  LzStatistics statistics;
  std::uint64_t bits = 0;
};

}  // namespace

std::vector<TokenBlock> BlockSplitter::Split(std::span<const LzToken> tokens,
                                             std::span<const std::uint8_t> data,
                                             std::uint32_t begin) const {
  std::vector<Piece> pieces;
  std::uint32_t position = begin;
  // With pieceTokens at 1000, 2500 tokens give pieces of 1000, 1000 and 500.
  for (std::size_t first = 0; first < tokens.size(); first += settings_.pieceTokens) {
    Piece piece;
    piece.block.firstToken = first;
    piece.block.tokenCount = std::min(settings_.pieceTokens, tokens.size() - first);
    piece.block.begin = position;
    for (std::size_t i = first; i < first + piece.block.tokenCount; ++i) {
      if (settings_.merge) piece.statistics.Add(CodesOf(tokens[i], data[position]));
      position += tokens[i].length;
    }
    piece.block.end = position;
    pieces.push_back(std::move(piece));
  }
  if (settings_.merge) {
    for (Piece& piece : pieces) piece.bits = EstimateBlockBits(piece.statistics);
    // A join changes the estimates its neighbours are compared with, so passes repeat until one
    // joins nothing. Within a pass, a joined piece is at once the candidate for the next one.
    for (bool merged = true; merged;) {
      merged = false;
      std::vector<Piece> joined;
      for (Piece& piece : pieces) {
        if (!joined.empty()) {
          Piece& last = joined.back();
          if (piece.block.end - last.block.begin <= settings_.maxBlockBytes) {
            LzStatistics both = last.statistics;
            both.Add(piece.statistics);
            const std::uint64_t bits = EstimateBlockBits(both);
            // Estimates of 900 and 800 bits are joined when the combined one is 1700 or less; a
            // tie joins too.
            if (bits <= last.bits + piece.bits) {
              last.statistics = both;
              last.bits = bits;
              last.block.tokenCount += piece.block.tokenCount;
              last.block.end = piece.block.end;
              merged = true;
              continue;
            }
          }
        }
        joined.push_back(std::move(piece));
      }
      pieces = std::move(joined);
    }
  }
  std::vector<TokenBlock> blocks;
  for (const Piece& piece : pieces) blocks.push_back(piece.block);
  return blocks;
}

std::uint64_t BlockBits(const LzStatistics& statistics) {
  std::array<std::uint8_t, method20::kTableSize> lengths;
  std::uint64_t bits = statistics.extraBits;
  std::size_t next = 0;
  auto fit = [&](std::span<const std::uint32_t> counts) {
    const auto fitted = BuildCodeLengths(counts, method20::kMaxCodeLength);
    for (std::size_t s = 0; s < counts.size(); ++s) {
      bits += std::uint64_t{counts[s]} * fitted[s];
      lengths[next++] = fitted[s];
    }
  };
  fit(statistics.main);
  fit(statistics.distance);
  fit(statistics.repeat);
  return bits + TableSetWriter().Cost({}, lengths);
}

namespace {

// Cuts weighed with real table sets at each step, of those that look best by entropy: the
// estimates alone miss the best cut now and then, real sets for every cut cost a third of the
// best level's time. Sixteen instead of four found 0.05% on programs for a sixth of the time.
constexpr std::size_t kShortlist = 4;

// A quick estimate of a block's bits for ranking cuts: each table's symbols at their entropy,
// about 4 bits for each used symbol's length, and the extra bits.
std::uint64_t EntropyBits(const LzStatistics& statistics) {
  // n log2 n in sixteenths of a bit, for the counts most symbols have.
  static const std::vector<std::uint64_t> kTimesLog = [] {
    std::vector<std::uint64_t> table(1 << 16);
    for (std::size_t n = 1; n < table.size(); ++n) {
      table[n] = static_cast<std::uint64_t>(std::llround(16.0 * n * std::log2(double(n))));
    }
    return table;
  }();
  auto timesLog = [](std::uint64_t n) {
    return n < kTimesLog.size() ? kTimesLog[n]
                                : static_cast<std::uint64_t>(16.0 * n * std::log2(double(n)));
  };
  std::uint64_t sixteenths = 0;
  auto table = [&](std::span<const std::uint32_t> counts) {
    std::uint64_t total = 0, used = 0, sum = 0;
    for (const std::uint32_t count : counts) {
      if (count == 0) continue;
      total += count;
      ++used;
      sum += timesLog(count);
    }
    sixteenths += timesLog(total) - sum + used * 4 * 16;
  };
  table(statistics.main);
  table(statistics.distance);
  table(statistics.repeat);
  return statistics.extraBits + sixteenths / 16;
}

// The statistics of the tokens between two prefixes.
LzStatistics Between(const LzStatistics& before, const LzStatistics& after) {
  LzStatistics between = after;
  between.Remove(before);
  return between;
}

// The two blocks on either side of a cut that moves on a token at a time.
class MovingCut {
 public:
  MovingCut(std::span<const LzToken> tokens, std::span<const std::uint8_t> data,
            std::span<const std::uint32_t> starts, std::size_t from, std::size_t at, std::size_t to)
      : tokens_(tokens), data_(data), starts_(starts), at_(at) {
    left_.AddTokens(tokens.subspan(from, at - from), data, starts[from]);
    right_.AddTokens(tokens.subspan(at, to - at), data, starts[at]);
  }

  void MoveTo(std::size_t at) {
    for (; at_ < at; ++at_) {
      const TokenCodes codes = CodesOf(tokens_[at_], data_[starts_[at_]]);
      left_.Add(codes);
      right_.Remove(codes);
    }
  }
  std::uint64_t bits() const { return BlockBits(left_) + BlockBits(right_); }
  std::uint64_t mergedBits() const {
    LzStatistics both = left_;
    both.Add(right_);
    return BlockBits(both);
  }

 private:
  std::span<const LzToken> tokens_;
  std::span<const std::uint8_t> data_;
  std::span<const std::uint32_t> starts_;
  std::size_t at_;
  LzStatistics left_, right_;
};

// Cuts are tried this many tokens apart first, then at every token around the best of those.
constexpr std::size_t kCoarseStep = 8;

// Where the cut between the blocks of tokens [from, cut) and [cut, to) leaves the fewest bits,
// within reach tokens of it: to when a single block costs no more than the best two. Token i
// covers bytes from starts[i].
std::size_t MovedCut(std::span<const LzToken> tokens, std::span<const std::uint8_t> data,
                     std::span<const std::uint32_t> starts, std::size_t from, std::size_t cut,
                     std::size_t to, std::size_t reach) {
  const std::size_t low = std::max(from + 1, cut > reach ? cut - reach : 0);
  const std::size_t high = std::min(to - 1, cut + reach);
  const std::size_t first = cut - (cut - low) / kCoarseStep * kCoarseStep;
  MovingCut coarse(tokens, data, starts, from, first, to);
  std::uint64_t best = coarse.mergedBits();
  std::size_t moved = to;
  auto consider = [&](MovingCut& moving, std::size_t at) {
    moving.MoveTo(at);
    const std::uint64_t bits = moving.bits();
    if (bits < best) {
      best = bits;
      moved = at;
    }
  };
  for (std::size_t at = first; at <= high; at += kCoarseStep) consider(coarse, at);
  const std::size_t centre = moved == to ? cut : moved;
  const std::size_t fineLow = std::max(low, centre > kCoarseStep ? centre - kCoarseStep + 1 : 0);
  const std::size_t fineHigh = std::min(high, centre + kCoarseStep - 1);
  MovingCut fine(tokens, data, starts, from, fineLow, to);
  for (std::size_t at = fineLow; at <= fineHigh; ++at) consider(fine, at);
  return moved;
}

}  // namespace

std::vector<TokenBlock> SplitWhereStatisticsChange(std::span<const LzToken> tokens,
                                                   std::span<const std::uint8_t> data,
                                                   std::uint32_t begin, std::size_t pieceTokens) {
  if (tokens.empty()) return {};
  // Token i covers bytes from starts[i]; piece p begins at token p * pieceTokens and prefix[p]
  // counts all the tokens before it.
  std::vector<std::uint32_t> starts;
  std::vector<LzStatistics> prefix;
  starts.reserve(tokens.size() + 1);
  LzStatistics running;
  std::uint32_t position = begin;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (i % pieceTokens == 0) prefix.push_back(running);
    starts.push_back(position);
    running.Add(CodesOf(tokens[i], data[position]));
    position += tokens[i].length;
  }
  starts.push_back(position);
  prefix.push_back(running);
  const std::size_t pieces = prefix.size() - 1;
  auto firstOf = [&](std::size_t piece) { return std::min(piece * pieceTokens, tokens.size()); };
  auto bits = [&](std::size_t from, std::size_t to) {
    return BlockBits(Between(prefix[from], prefix[to]));
  };
  auto estimate = [&](std::size_t from, std::size_t to) {
    return EntropyBits(Between(prefix[from], prefix[to]));
  };

  std::vector<std::size_t> ends;  // the last piece of each block, plus one
  std::vector<std::pair<std::size_t, std::size_t>> pending = {{0, pieces}};
  while (!pending.empty()) {
    const auto [from, to] = pending.back();
    pending.pop_back();
    // The cuts that look best with estimated table sets, weighed again with real ones.
    std::vector<std::pair<std::uint64_t, std::size_t>> looks;
    for (std::size_t at = from + 1; at < to; ++at) {
      looks.push_back({estimate(from, at) + estimate(at, to), at});
    }
    const std::size_t shortlist = std::min<std::size_t>(looks.size(), kShortlist);
    std::partial_sort(looks.begin(), looks.begin() + shortlist, looks.end());
    std::uint64_t best = bits(from, to);
    std::size_t cut = from;
    for (std::size_t i = 0; i < shortlist; ++i) {
      const std::size_t at = looks[i].second;
      const std::uint64_t both = bits(from, at) + bits(at, to);
      if (both < best) {
        best = both;
        cut = at;
      }
    }
    if (cut == from) {
      ends.push_back(to);
    } else {
      pending.push_back({cut, to});
      pending.push_back({from, cut});
    }
  }
  std::sort(ends.begin(), ends.end());
  // Then each cut moves token by token to where the two blocks beside it cost least, or goes
  // when one block for both costs no more.
  std::vector<std::size_t> cuts = {0};  // the first token of each block
  for (const std::size_t end : ends) cuts.push_back(firstOf(end));
  std::vector<std::size_t> kept = {0};
  for (std::size_t c = 1; c + 1 < cuts.size(); ++c) {
    kept.push_back(MovedCut(tokens, data, starts, kept.back(), cuts[c], cuts[c + 1], pieceTokens));
    if (kept.back() == cuts[c + 1]) kept.pop_back();
  }
  kept.push_back(tokens.size());
  std::vector<TokenBlock> blocks;
  for (std::size_t b = 0; b + 1 < kept.size(); ++b) {
    blocks.push_back({kept[b], kept[b + 1] - kept[b], starts[kept[b]], starts[kept[b + 1]]});
  }
  return blocks;
}
