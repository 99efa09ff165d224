#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "tools/packer/lz_token.h"
#include "tools/packer/short_pairs.h"

// A candidate copy found in the data before a position.
struct Match {
  std::uint32_t length;
  std::uint32_t distance;
};

// How many of the first limit bytes at a and b agree.
inline std::uint32_t CommonLength(const std::uint8_t* a, const std::uint8_t* b,
                                  std::uint32_t limit) {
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

// How far the bytes at position repeat those distance bytes before, up to limit and the end of
// the data.
inline std::uint32_t CommonLength(std::span<const std::uint8_t> data, std::uint32_t position,
                                  std::uint32_t distance, std::uint32_t limit) {
  const std::uint8_t* a = data.data() + position;
  limit = std::min<std::uint32_t>(limit, static_cast<std::uint32_t>(data.size() - position));
  return CommonLength(a, a - distance, limit);
}

// Hash chains over the whole input: positions are those of the input, and candidates reach back
// at most the chains' window, which is never larger than the decoder's. Every position must be
// visited in order, through Find or Skip, for the chains to stay complete.
class MatchFinder {
 public:
  static constexpr int kMaxMatches = 64;
  static constexpr std::uint32_t kSkipAhead = 8;

  struct Settings {
    int chainDepth;            // candidates tried per position
    std::uint32_t niceLength;  // a match this long ends the search
    // Chains link positions whose first hashBytes (3 to 5) bytes hash alike. More bytes make
    // the chains shorter, so that a search of the same depth reaches longer matches further
    // back, but matches shorter than that are found only by chance.
    int hashBytes;
    // Smaller tables stay in the processor's caches: the fast levels trade reach for speed.
    int hashBits;
    int windowBits;  // at most 20
  };

  MatchFinder(std::span<const std::uint8_t> data, const Settings& settings);

  // Matches of length 3 or more at position, each longer than the one before and with the
  // nearest distance for its length; returns how many went to out. Enters the position. A
  // depth above 0 tries that many candidates instead of the settings' number.
  int Find(std::uint32_t position, Match* out, int depth = 0);
  // Only enters the position. ShortDistance is not kept up: it is read only after a Find.
  void Skip(std::uint32_t position) { Enter<false>(position); }
  void Skip(std::uint32_t begin, std::uint32_t end);
  // Asks the processor for the chain head of a position that is to be searched soon.
  void Prefetch(std::uint32_t position) const {
    if (position + hashBytes_ <= data_.size()) __builtin_prefetch(&head_[Hash(position)]);
  }
  // Whether a copy of minLength or more is found at one of the positions begin, begin + stride,
  // ... before end, among the positions entered so far; enters nothing. A cheap look for long
  // repeats, which finds every one of minLength + stride bytes or more whose start the chains
  // hold.
  bool Repeats(std::uint32_t begin, std::uint32_t end, std::uint32_t stride,
               std::uint32_t minLength) const;

  // The distance of the nearest earlier occurrence of the two bytes at the position Find
  // entered last, if within the short-match reach, else 0.
  std::uint32_t ShortDistance() const { return shortDistance_; }

  // How far the bytes at position repeat those distance bytes before, up to limit.
  std::uint32_t Length(std::uint32_t position, std::uint32_t distance, std::uint32_t limit) const {
    return CommonLength(data_, position, distance, limit);
  }

 private:
  std::uint32_t Hash(std::uint32_t position) const {
    const std::uint8_t* p = data_.data() + position;
    // The bytes as a little-endian number (the host's order), read in one load but at the end.
    std::uint64_t v = 0;
    if (position + 8 <= data_.size()) {
      std::memcpy(&v, p, 8);
    } else {
      for (std::uint32_t i = 0; i < hashBytes_; ++i) v |= std::uint64_t{p[i]} << (8 * i);
    }
    return HashOf(v & hashMask_, hashBytes_ == 5, hashShift_);
  }
  // The hash of the hashed bytes as a number: five bytes take a 64-bit product.
  static std::uint32_t HashOf(std::uint64_t bytes, bool wide, int shift) {
    if (wide) return static_cast<std::uint32_t>((bytes * 0x9E3779B97F4A7C15u) >> (32 + shift));
    return (static_cast<std::uint32_t>(bytes) * 2654435761u) >> shift;
  }
  // The walk down the chain from candidate, the newest earlier position that hashes alike.
  int Search(std::uint32_t position, std::uint32_t candidate, Match* out, int depth) const;
  // Inline: every position of the input passes through here. Returns the position's chain
  // head as it was before, 0 for none. The short distance is worked out only when asked for.
  template <bool kWithShortDistance = true>
  std::uint32_t Enter(std::uint32_t position) {
    if constexpr (kWithShortDistance) shortDistance_ = 0;
    const std::size_t size = data_.size();
    if (position + 2 > size) return 0;
    if constexpr (kWithShortDistance) {
      shortDistance_ = pairs_.Enter(data_, position);
    } else {
      pairs_.table()[ShortPairs::PairAt(data_.data() + position)] =
          static_cast<std::uint8_t>(position);
    }
    if (position + hashBytes_ > size) return 0;
    std::uint32_t& head = head_[Hash(position)];
    const std::uint32_t before = head;
    chain_[position & chainMask_] = before;
    head = position + 1;
    return before;
  }

  std::span<const std::uint8_t> data_;
  int chainDepth_;
  std::uint32_t niceLength_;
  std::uint32_t hashBytes_;
  std::uint64_t hashMask_;  // the hashed bytes of a little-endian word
  int hashShift_;
  std::uint32_t chainMask_;
  std::uint32_t maxDistance_;
  // Positions are kept plus one, so that 0 means none.
  std::vector<std::uint32_t> head_;
  std::vector<std::uint32_t> chain_;
  ShortPairs pairs_;
  std::uint32_t shortDistance_ = 0;
};
