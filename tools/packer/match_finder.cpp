#include "tools/packer/match_finder.h"

#include <algorithm>

using namespace method20;

MatchFinder::MatchFinder(std::span<const std::uint8_t> data, int chainDepth,
                         std::uint32_t niceLength)
    : data_(data),
      chainDepth_(chainDepth),
      niceLength_(niceLength),
      head_(std::size_t{1} << kHashBits, 0),
      chain_(kWindowSize, 0),
      lastPair_(std::size_t{1} << 16, 0) {}

void MatchFinder::Enter(std::uint32_t position) {
  shortDistance_ = 0;
  if (position + 2 > data_.size()) return;
  const std::uint32_t pair = data_[position] | data_[position + 1] << 8;
  const std::uint32_t seen = lastPair_[pair];
  if (seen != 0 && position + 1 - seen <= kMaxShortDistance) shortDistance_ = position + 1 - seen;
  lastPair_[pair] = position + 1;
  if (position + kMinMatch > data_.size()) return;
  std::uint32_t& head = head_[Hash(position)];
  chain_[position & kChainMask] = head;
  head = position + 1;
}

void MatchFinder::Skip(std::uint32_t position) { Enter(position); }

int MatchFinder::Find(std::uint32_t position, Match* out) {
  if (position + kMinMatch > data_.size()) {
    Enter(position);
    return 0;
  }
  const std::uint32_t limit =
      std::min<std::uint32_t>(kMaxCopy, static_cast<std::uint32_t>(data_.size() - position));
  std::uint32_t candidate = head_[Hash(position)];
  Enter(position);
  int found = 0;
  std::uint32_t best = kMinMatch - 1;
  const std::uint8_t* here = data_.data() + position;
  for (int depth = chainDepth_; candidate != 0 && depth > 0; --depth) {
    const std::uint32_t distance = position + 1 - candidate;
    if (distance > kMaxDistance) break;
    const std::uint8_t* there = here - distance;
    // The byte that would make the match longer than the best is the cheapest test.
    if (there[best] == here[best] && there[0] == here[0]) {
      const std::uint32_t length = Length(position, distance, limit);
      if (length > best) {
        best = length;
        out[found++] = {length, distance};
        if (length >= niceLength_ || length == limit || found == kMaxMatches) break;
      }
    }
    const std::uint32_t next = chain_[(candidate - 1) & kChainMask];
    // A link older than the window was overwritten by a newer position.
    if (next >= candidate) break;
    candidate = next;
  }
  return found;
}
