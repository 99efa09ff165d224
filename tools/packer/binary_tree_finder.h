#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "tools/packer/match_finder.h"
#include "tools/packer/short_pairs.h"

// The best level's match finder: for each hash of three bytes, a binary tree of the earlier
// positions, ordered by the bytes that follow them and with the newer above the older. The
// walk that enters a position meets, for every length, the nearest earlier position that
// repeats that many bytes, so it finds what a hash chain of unlimited depth would in a few
// steps, and it keeps the tree sorted as it goes. Every position must be visited in order,
// through Find or Skip.
class BinaryTreeFinder {
 public:
  struct Settings {
    // Steps down the tree per position: only a tree made unbalanced by many near-equal
    // strings takes more.
    int depth;
    // Copies this long end the walk; only the longest found is then lengthened, up to the
    // longest copy of any code.
    std::uint32_t niceLength;
    int hashBits;
    int windowBits;  // at most 20
  };

  BinaryTreeFinder(std::span<const std::uint8_t> data, const Settings& settings);

  // Matches of length 3 or more at position, each longer than the one before and with the
  // nearest distance for its length (up to the nice length); returns how many went to out,
  // at most MatchFinder::kMaxMatches. Enters the position.
  int Find(std::uint32_t position, Match* out);
  // Only enters the position.
  void Skip(std::uint32_t position);

  // The distance of the nearest earlier occurrence of the two bytes at the position entered
  // last, if within the short-match reach, else 0.
  std::uint32_t ShortDistance() const { return shortDistance_; }

 private:
  template <bool kCollect>
  int Walk(std::uint32_t position, Match* out);
  void EnterPair(std::uint32_t position);

  std::span<const std::uint8_t> data_;
  int depth_;
  std::uint32_t niceLength_;
  int hashShift_;
  std::uint32_t windowMask_;
  std::uint32_t maxDistance_;
  // Positions are kept plus one, so that 0 means none.
  std::vector<std::uint32_t> head_;
  // Two links a position, by position modulo the window: the subtrees of the positions whose
  // bytes sort before and after its own.
  std::vector<std::uint32_t> children_;
  ShortPairs pairs_;
  std::uint32_t shortDistance_ = 0;
};
