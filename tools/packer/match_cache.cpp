/*
 * Stores the finder's matches for a range back to back, with offsets bounding each position's
 * share.
 */
#include "tools/packer/match_cache.h"

void MatchCache::Fill(BinaryTreeFinder& finder, std::uint32_t begin, std::uint32_t end) {
  begin_ = begin;
  // The leading 0 makes one more offset than positions: match counts 2, 0, 3 give 0, 2, 2, 5.
  offsets_.assign(1, 0);
  matches_.clear();
  short_.clear();
  Match found[MatchFinder::kMaxMatches];
  for (std::uint32_t position = begin; position < end; ++position) {
    const int count = finder.Find(position, found);
    matches_.insert(matches_.end(), found, found + count);
    offsets_.push_back(static_cast<std::uint32_t>(matches_.size()));
    short_.push_back(static_cast<std::uint16_t>(finder.ShortDistance()));
  }
}
