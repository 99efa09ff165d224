#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "tools/packer/binary_tree_finder.h"

// The matches of every position of a range, found once, so that the optimal parser can parse
// the range several times under different prices.
class MatchCache {
 public:
  void Fill(BinaryTreeFinder& finder, std::uint32_t begin, std::uint32_t end);

  std::span<const Match> At(std::uint32_t position) const {
    const std::uint32_t i = position - begin_;
    return std::span(matches_).subspan(offsets_[i], offsets_[i + 1] - offsets_[i]);
  }
  std::uint32_t ShortDistance(std::uint32_t position) const { return short_[position - begin_]; }

 private:
  std::uint32_t begin_ = 0;
  std::vector<std::uint32_t> offsets_;
  std::vector<Match> matches_;
  std::vector<std::uint16_t> short_;
};
