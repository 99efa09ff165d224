/*
 * Fits prefix codes to symbol counts, prices them and assigns the code values. BuildCodeLengths
 * drops unused symbols, sorts the rest by weight and takes plain Huffman depths, turning to
 * package-merge only when one of those is over the limit. Both depth methods rely on the sorted
 * order and return depths in that order, which are then mapped back to symbols. PrefixCode needs
 * nothing but the lengths, so a decoder given the same lengths can rebuild the same codes.
 */
#include "tools/packer/huffman_code.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <utility>

namespace {

struct Weighted {
  std::uint64_t weight;
  int symbol;
};

// Plain Huffman depths by the two-queue method over leaves sorted by weight.
std::vector<int> HuffmanDepths(const std::vector<Weighted>& leaves) {
  // Expects at least two leaves; a lone one would come out with depth 0.
  const int n = static_cast<int>(leaves.size());
  // Nodes 0..n-1 are the leaves, n.. the merged ones; parent links give the depths.
  std::vector<std::uint64_t> weight(2 * n - 1);
  std::vector<int> parent(2 * n - 1, -1);
  for (int i = 0; i < n; ++i) weight[i] = leaves[i].weight;
  int nextLeaf = 0, nextMerged = n, created = n;
  auto takeSmallest = [&]() {
    // Merged nodes are created in rising weight, so the front of each queue is its smallest. A tie
    // goes to the leaf, which keeps the tree shallow: weights 1, 1, 2, 2 get depths 2, 2, 2, 2,
    // where preferring the merged node would give 3, 3, 2, 1 for the same 12 bits.
    if (nextLeaf < n && (nextMerged == created || weight[nextLeaf] <= weight[nextMerged])) {
      return nextLeaf++;
    }
    return nextMerged++;
  };
  while (created < 2 * n - 1) {
    const int a = takeSmallest();
    const int b = takeSmallest();
    weight[created] = weight[a] + weight[b];
    parent[a] = parent[b] = created;
    ++created;
  }
  std::vector<int> depth(2 * n - 1, 0);
  // A parent always has a higher index than its children, so going down from just below the root,
  // 2n-2, finds each parent's depth already set.
  for (int node = 2 * n - 3; node >= 0; --node) depth[node] = depth[parent[node]] + 1;
  depth.resize(n);
  return depth;
}

// Package-merge: the optimal code lengths under a length limit.
std::vector<int> LimitedDepths(const std::vector<Weighted>& leaves, int maxLength) {
  struct Item {
    std::uint64_t weight;
    int leaf;  // -1 for a package
    int left, right;
  };
  // Needs at most 2^maxLength leaves; with more, no code fits the limit and the last row is
  // shorter than the 2n-2 items read below.
  const int n = static_cast<int>(leaves.size());
  std::vector<Item> items;
  std::vector<int> leafItems(n);
  for (int i = 0; i < n; ++i) {
    leafItems[i] = static_cast<int>(items.size());
    items.push_back({leaves[i].weight, i, -1, -1});
  }
  std::vector<int> row = leafItems;
  for (int level = 1; level < maxLength; ++level) {
    std::vector<int> packages;
    // Pairs neighbours of the sorted row; an odd item at the end is dropped. Items are referred to
    // by index because items grows here and may move.
    for (std::size_t i = 0; i + 1 < row.size(); i += 2) {
      packages.push_back(static_cast<int>(items.size()));
      items.push_back({items[row[i]].weight + items[row[i + 1]].weight, -1, row[i], row[i + 1]});
    }
    std::vector<int> merged;
    merged.reserve(leafItems.size() + packages.size());
    std::merge(leafItems.begin(), leafItems.end(), packages.begin(), packages.end(),
               std::back_inserter(merged),
               [&](int a, int b) { return items[a].weight < items[b].weight; });
    row = std::move(merged);
  }
  std::vector<int> depth(n, 0);
  std::vector<int> stack;
  // A leaf's length is the number of times it occurs in the first 2n-2 items, packages opened up.
  // Weights 1, 1, 2, 4 with maxLength 2 give the row 1, 1, 2, (1+1), 4, (2+4); all six are taken,
  // each leaf occurs twice, and all lengths are 2.
  for (int i = 0; i < 2 * n - 2; ++i) {
    stack.push_back(row[i]);
    while (!stack.empty()) {
      const Item& item = items[stack.back()];
      stack.pop_back();
      if (item.leaf >= 0) {
        ++depth[item.leaf];
      } else {
        stack.push_back(item.left);
        stack.push_back(item.right);
      }
    }
  }
  return depth;
}

constexpr std::size_t kFewLeaves = 32;

// Sorts leaves given in symbol order by weight, ties staying in symbol order: a stable radix
// sort on the weight's bytes, skipping the bytes all weights share (the high ones, mostly),
// which on tables of a few hundred symbols is several times quicker than a comparison sort.
void SortByWeight(std::vector<Weighted>& leaves) {
  if (leaves.size() <= kFewLeaves) {
    // Too few to pay for the counts' tables: insertion, which keeps ties in order too.
    for (std::size_t i = 1; i < leaves.size(); ++i) {
      const Weighted leaf = leaves[i];
      std::size_t j = i;
      for (; j > 0 && leaves[j - 1].weight > leaf.weight; --j) leaves[j] = leaves[j - 1];
      leaves[j] = leaf;
    }
    return;
  }
  constexpr int kDigits = 4;  // the weights are counts of 32 bits
  // One pass can count all digits, as reordering the leaves later does not change how often a
  // digit value occurs.
  std::array<std::array<std::uint32_t, 256>, kDigits> counts{};
  for (const Weighted& leaf : leaves) {
    for (int digit = 0; digit < kDigits; ++digit)
      ++counts[digit][leaf.weight >> (8 * digit) & 0xFF];
  }
  std::vector<Weighted> other(leaves.size());
  for (int digit = 0; digit < kDigits; ++digit) {
    auto& count = counts[digit];
    if (count[leaves[0].weight >> (8 * digit) & 0xFF] == leaves.size()) continue;
    std::uint32_t start = 0;
    // Turns counts into the first index of each bucket: 2, 0, 3 becomes 0, 2, 2.
    for (std::uint32_t& bucket : count) start += std::exchange(bucket, start);
    for (const Weighted& leaf : leaves) other[count[leaf.weight >> (8 * digit) & 0xFF]++] = leaf;
    // After the swap the newest order is in leaves, however many digits were skipped.
    leaves.swap(other);
  }
}

}  // namespace

std::vector<std::uint8_t> BuildCodeLengths(std::span<const std::uint32_t> frequencies,
                                           int maxLength) {
  std::vector<std::uint8_t> lengths(frequencies.size(), 0);
  std::vector<Weighted> leaves;
  leaves.reserve(frequencies.size());
  for (std::size_t s = 0; s < frequencies.size(); ++s) {
    if (frequencies[s] > 0) leaves.push_back({frequencies[s], static_cast<int>(s)});
  }
  if (leaves.empty()) return lengths;
  if (leaves.size() == 1) {
    lengths[leaves[0].symbol] = 1;
    return lengths;
  }
  SortByWeight(leaves);
  std::vector<int> depth = HuffmanDepths(leaves);
  // Plain Huffman lengths are already optimal when they fit, so the costlier method is kept for
  // when they don't.
  if (*std::max_element(depth.begin(), depth.end()) > maxLength) {
    depth = LimitedDepths(leaves, maxLength);
  }
  for (std::size_t i = 0; i < leaves.size(); ++i) {
    lengths[leaves[i].symbol] = static_cast<std::uint8_t>(depth[i]);
  }
  return lengths;
}

std::uint64_t SymbolBits(std::span<const std::span<const std::uint32_t>> tables,
                         std::span<const std::uint8_t> lengths) {
  std::uint64_t bits = 0;
  // Runs on across the tables, so lengths must hold an entry for each count of all of them.
  std::size_t next = 0;
  for (const auto& counts : tables) {
    for (const std::uint32_t count : counts) bits += std::uint64_t{count} * lengths[next++];
  }
  return bits;
}

CodedBits EstimateCodedBits(std::span<const std::uint32_t> frequencies) {
  const auto lengths = BuildCodeLengths(frequencies, 15);
  CodedBits bits;
  bool inGap = false;
  for (std::size_t s = 0; s < frequencies.size(); ++s) {
    bits.symbols += static_cast<std::uint64_t>(frequencies[s]) * lengths[s];
    // Counts 5, 0, 0, 3 get lengths 1, 0, 0, 1: 8 bits of symbols and 4 + 8 + 4 = 16 of table, the
    // gap costing 8 whatever its length.
    if (lengths[s] != 0) {
      bits.table += 4;
      inGap = false;
    } else if (!inGap) {
      bits.table += 8;
      inGap = true;
    }
  }
  return bits;
}

PrefixCode::PrefixCode(std::span<const std::uint8_t> lengths)
    : lengths_(lengths.begin(), lengths.end()), codes_(lengths.size(), 0) {
  // Lengths 2, 1, 2 give symbol 1 the code 0, then symbols 0 and 2 the codes 10 and 11. The shift
  // after each length is what keeps a shorter code from being the start of a longer one.
  std::uint32_t next = 0;
  for (int length = 1; length <= 15; ++length) {
    for (std::size_t s = 0; s < lengths_.size(); ++s) {
      if (lengths_[s] == length) codes_[s] = static_cast<std::uint16_t>(next++);
    }
    next <<= 1;
  }
}
