#include "tools/packer/match_finder.h"

#include <algorithm>

using namespace method20;

MatchFinder::MatchFinder(std::span<const std::uint8_t> data, const Settings& settings)
    : data_(data),
      chainDepth_(settings.chainDepth),
      niceLength_(settings.niceLength),
      hashBytes_(static_cast<std::uint32_t>(settings.hashBytes)),
      hashMask_((std::uint64_t{1} << (8 * hashBytes_)) - 1),
      hashShift_(32 - settings.hashBits),
      chainMask_((1u << settings.windowBits) - 1),
      maxDistance_(std::min(kMaxDistance, chainMask_)),
      head_(std::size_t{1} << settings.hashBits, 0),
      chain_(std::size_t{1} << settings.windowBits, 0) {}

// Inline in Find, the packer's hottest path.
inline int MatchFinder::Search(std::uint32_t position, std::uint32_t candidate, Match* out,
                               int depth) const {
  const std::uint32_t limit =
      std::min<std::uint32_t>(kMaxCopy, static_cast<std::uint32_t>(data_.size() - position));
  // Locals, which the stores into out cannot change: the loop is the packer's hottest.
  const std::uint32_t* const chain = chain_.data();
  const std::uint32_t chainMask = chainMask_;
  const std::uint32_t maxDistance = maxDistance_;
  const std::uint32_t enough = std::min(niceLength_, limit);
  int found = 0;
  std::uint32_t best = kMinMatch - 1;
  const std::uint8_t* here = data_.data() + position;
  for (; candidate != 0 && depth > 0; --depth) {
    const std::uint32_t distance = position + 1 - candidate;
    if (distance > maxDistance) break;
    const std::uint8_t* there = here - distance;
    // The next link is asked for before the bytes are compared, so that the two loads, both
    // likely misses, overlap even where the compare's branch goes the unexpected way.
    const std::uint32_t next = chain[(candidate - 1) & chainMask];
    // The byte that would make the match longer than the best is the cheapest test.
    if (there[best] == here[best] && there[0] == here[0]) {
      const std::uint32_t length = CommonLength(here, there, limit);
      if (length > best) {
        best = length;
        out[found++] = {length, distance};
        if (length >= enough || found == kMaxMatches) break;
      }
    }
    // A link older than the window was overwritten by a newer position.
    if (next >= candidate) break;
    candidate = next;
  }
  return found;
}

int MatchFinder::Find(std::uint32_t position, Match* out, int depth) {
  const std::uint32_t candidate = Enter(position);
  // The next position is most often searched next: the chain head of the one after it is
  // fetched while this one's chain is walked, and so are its own first candidate's link and
  // bytes, which head_ most often holds by now.
  Prefetch(position + 2);
  if (position + 1 + hashBytes_ <= data_.size()) {
    __builtin_prefetch(pairs_.table() + ShortPairs::PairAt(data_.data() + position + 1));
    const std::uint32_t next = head_[Hash(position + 1)];
    if (next != 0) {
      __builtin_prefetch(&chain_[(next - 1) & chainMask_]);
      __builtin_prefetch(data_.data() + next - 1);
    }
  }
  if (candidate == 0) return 0;
  return Search(position, candidate, out, depth > 0 ? depth : chainDepth_);
}

void MatchFinder::Skip(std::uint32_t begin, std::uint32_t end) {
  // The whole stretch as plain hashing: the fields in locals, which the byte stores into the
  // pair table would otherwise send back to memory at every position, and the chain head of a
  // position a little ahead asked for early, since the heads are spread over more than the
  // caches hold. The bytes near the end, which the one-load hash cannot read, go one by one.
  const std::uint32_t size = static_cast<std::uint32_t>(data_.size());
  const std::uint32_t fast = size >= 8 + kSkipAhead ? std::min(end, size - 8 - kSkipAhead) : 0;
  const std::uint8_t* const data = data_.data();
  std::uint32_t* const head = head_.data();
  std::uint32_t* const chain = chain_.data();
  std::uint8_t* const lastPair = pairs_.table();
  const std::uint32_t chainMask = chainMask_;
  const std::uint64_t hashMask = hashMask_;
  const int hashShift = hashShift_;
  const bool wide = hashBytes_ == 5;
  auto hash = [&](std::uint32_t position) {
    std::uint64_t v;
    std::memcpy(&v, data + position, 8);
    return HashOf(v & hashMask, wide, hashShift);
  };
  std::uint32_t p = begin;
  for (; p < fast; ++p) {
    __builtin_prefetch(&head[hash(p + kSkipAhead)]);
    lastPair[ShortPairs::PairAt(data + p)] = static_cast<std::uint8_t>(p);
    std::uint32_t& slot = head[hash(p)];
    chain[p & chainMask] = slot;
    slot = p + 1;
  }
  for (; p < end; ++p) Enter<false>(p);
}

bool MatchFinder::Repeats(std::uint32_t begin, std::uint32_t end, std::uint32_t stride,
                          std::uint32_t minLength) const {
  Match found[kMaxMatches];
  for (std::uint32_t position = begin; position < end; position += stride) {
    if (position + hashBytes_ > data_.size()) break;
    const int count = Search(position, head_[Hash(position)], found, chainDepth_);
    if (count > 0 && found[count - 1].length >= minLength) return true;
  }
  return false;
}
