#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "tools/packer/lz_token.h"

// A candidate copy found in the data before a position.
struct Match {
  std::uint32_t length;
  std::uint32_t distance;
};

// How far the bytes at position repeat those distance bytes before, up to limit and the end of
// the data.
inline std::uint32_t CommonLength(std::span<const std::uint8_t> data, std::uint32_t position,
                                  std::uint32_t distance, std::uint32_t limit) {
  const std::uint8_t* a = data.data() + position;
  const std::uint8_t* b = a - distance;
  limit = std::min<std::uint32_t>(limit, static_cast<std::uint32_t>(data.size() - position));
  std::uint32_t length = 0;
  while (length + 8 <= limit) {
    std::uint64_t x, y;
    std::memcpy(&x, a + length, 8);
    std::memcpy(&y, b + length, 8);
    if (x != y) return length + static_cast<std::uint32_t>(__builtin_ctzll(x ^ y) >> 3);
    length += 8;
  }
  while (length < limit && a[length] == b[length]) ++length;
  return length;
}

// Hash chains over the whole input: positions are those of the input, and candidates reach back
// at most the decoder's window. Every position must be visited in order, through Find or Skip,
// for the chains to stay complete.
class MatchFinder {
 public:
  static constexpr int kMaxMatches = 64;

  // chainDepth bounds the candidates tried per position; a match of niceLength ends the search.
  MatchFinder(std::span<const std::uint8_t> data, int chainDepth, std::uint32_t niceLength);

  // Matches of length 3 or more at position, each longer than the one before and with the
  // nearest distance for its length; returns how many went to out. Enters the position.
  int Find(std::uint32_t position, Match* out);
  // Only enters the position.
  void Skip(std::uint32_t position);

  // The distance of the nearest earlier occurrence of the two bytes at position, if within the
  // short-match reach, else 0. Valid after the position was entered.
  std::uint32_t ShortDistance() const { return shortDistance_; }

  // How far the bytes at position repeat those distance bytes before, up to limit.
  std::uint32_t Length(std::uint32_t position, std::uint32_t distance, std::uint32_t limit) const {
    return CommonLength(data_, position, distance, limit);
  }

 private:
  static constexpr int kHashBits = 17;
  static constexpr std::uint32_t kChainMask = method20::kWindowSize - 1;

  std::uint32_t Hash(std::uint32_t position) const {
    const std::uint8_t* p = data_.data() + position;
    const std::uint32_t v = p[0] | p[1] << 8 | p[2] << 16;
    return (v * 2654435761u) >> (32 - kHashBits);
  }
  void Enter(std::uint32_t position);

  std::span<const std::uint8_t> data_;
  int chainDepth_;
  std::uint32_t niceLength_;
  // Positions are kept plus one, so that 0 means none.
  std::vector<std::uint32_t> head_;
  std::vector<std::uint32_t> chain_;
  std::vector<std::uint32_t> lastPair_;
  std::uint32_t shortDistance_ = 0;
};
