#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "tools/packer/lz_token.h"
#include "tools/packer/match_cache.h"
#include "tools/packer/price_model.h"

// The best level's parser: the cheapest path of steps under given prices, found by dynamic
// programming forward over stretches of the data. Each position keeps the copy history of the
// path that reached it most cheaply, so old-distance and repeat codes are priced with the
// history they would really meet. A copy of niceLength or more is taken as soon as it is seen.
class OptimalParser {
 public:
  OptimalParser(std::span<const std::uint8_t> data, std::uint32_t niceLength);

  // Parses [begin, end), whose matches are in cache, continuing history, which it updates.
  void Parse(const MatchCache& cache, std::uint32_t begin, std::uint32_t end,
             const PriceModel& prices, CopyHistory& history, std::vector<LzToken>& out);

 private:
  struct Node {
    std::uint32_t cost;
    LzToken token;  // the step that arrives here
    CopyHistory history;
  };

  std::span<const std::uint8_t> data_;
  std::uint32_t niceLength_;
  std::vector<Node> nodes_;
};
