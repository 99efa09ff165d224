#include "tools/packer/binary_tree_finder.h"

#include <algorithm>

using namespace method20;

namespace {
constexpr std::uint32_t kHashedBytes = 3;
}

BinaryTreeFinder::BinaryTreeFinder(std::span<const std::uint8_t> data, const Settings& settings)
    : data_(data),
      depth_(settings.depth),
      niceLength_(std::min(settings.niceLength, kMaxCopy)),
      hashShift_(32 - settings.hashBits),
      windowMask_((1u << settings.windowBits) - 1),
      maxDistance_(std::min(kMaxDistance, windowMask_)),
      head_(std::size_t{1} << settings.hashBits, 0),
      children_(std::size_t{2} << settings.windowBits, 0) {}

void BinaryTreeFinder::EnterPair(std::uint32_t position) {
  shortDistance_ = position + 2 <= data_.size() ? pairs_.Enter(data_, position) : 0;
}

template <bool kCollect>
int BinaryTreeFinder::Walk(std::uint32_t position, Match* out) {
  EnterPair(position);
  const std::uint32_t available = static_cast<std::uint32_t>(data_.size() - position);
  if (available < kHashedBytes) return 0;
  const std::uint8_t* here = data_.data() + position;
  auto bucket = [&](const std::uint8_t* p) {
    const std::uint32_t key = p[0] | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16;
    return &head_[(key * 2654435761u) >> hashShift_];
  };
  std::uint32_t& head = *bucket(here);
  std::uint32_t candidate = head;
  head = position + 1;
  // The next position is entered next: its tree's root is fetched while this tree is walked.
  if (available > kHashedBytes) __builtin_prefetch(bucket(here + 1));

  // The bytes are compared up to limit: a candidate that agrees that far takes the new
  // position's place in the tree.
  const std::uint32_t limit = std::min(niceLength_, available);
  std::uint32_t* const children = children_.data();
  const std::uint32_t mask = windowMask_;
  // Where the next candidate found to sort before (or after) the position is linked in, and
  // how many bytes the last one there shared with it: every candidate below shares the fewer.
  std::uint32_t* before = &children[2 * (position & mask)];
  std::uint32_t* after = before + 1;
  std::uint32_t beforeLength = 0, afterLength = 0;
  std::uint32_t best = kMinMatch - 1;
  int found = 0;
  for (int depth = depth_;; --depth) {
    const std::uint32_t distance = position + 1 - candidate;
    if (candidate == 0 || distance > maxDistance_ || depth == 0) {
      *before = *after = 0;
      break;
    }
    std::uint32_t* const links = &children[2 * ((candidate - 1) & mask)];
    const std::uint8_t* there = here - distance;
    std::uint32_t length = std::min(beforeLength, afterLength);
    if (there[length] == here[length]) {
      length += CommonLength(here + length, there + length, limit - length);
      if (kCollect && length > best) {
        best = length;
        if (found == MatchFinder::kMaxMatches) --found;
        out[found++] = {length, distance};
      }
      if (length == limit) {
        *before = links[0];
        *after = links[1];
        break;
      }
    }
    if (there[length] < here[length]) {
      *before = candidate;
      before = links + 1;
      candidate = *before;
      beforeLength = length;
    } else {
      *after = candidate;
      after = links;
      candidate = *after;
      afterLength = length;
    }
  }
  // A copy as long as the walk compares may go on further.
  if (kCollect && best == limit && found > 0) {
    Match& longest = out[found - 1];
    longest.length += CommonLength(here + limit, here + limit - longest.distance,
                                   std::min(kMaxCopy, available) - limit);
  }
  return found;
}

int BinaryTreeFinder::Find(std::uint32_t position, Match* out) { return Walk<true>(position, out); }

void BinaryTreeFinder::Skip(std::uint32_t position) { Walk<false>(position, nullptr); }
