#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "tools/packer/lz_token.h"
#include "tools/packer/match_cache.h"
#include "tools/packer/price_model.h"

// The best level's parser: the cheapest path of steps under given prices, found by dynamic
// programming forward over stretches of the data. Each position keeps the few cheapest paths
// that reach it with different copy histories, so that old-distance and repeat codes are priced
// with the history they would really meet, and a path that is dearer up to here but leaves a
// useful distance behind ("match, literal, the same distance again") is still followed. The
// positions inside a copy of niceLength or more are followed from fewer paths, with whole
// copies only.
class OptimalParser {
 public:
  OptimalParser(std::span<const std::uint8_t> data, std::uint32_t niceLength);

  // Parses [begin, end), whose matches are in cache, continuing history, which it updates.
  void Parse(const MatchCache& cache, std::uint32_t begin, std::uint32_t end,
             const PriceModel& prices, CopyHistory& history, std::vector<LzToken>& out);

 private:
  // Paths kept per position: a second saves 0.2% on sources and 0.6% on programs, five save
  // 0.2% and 0.4% more than two for twice the time.
  static constexpr int kArrivals = 2;
  // New matches are followed from only the cheapest path: a dearer one rarely pays for a new
  // distance, while its old distances and repeat are what it was kept for.
  static constexpr int kMatchArrivals = 1;
  // Paths followed from a position inside a long copy.
  static constexpr int kInsideArrivals = 2;

  struct Arrival {
    std::uint32_t cost;
    LzToken token;      // the step that arrives here
    std::uint8_t from;  // which arrival at the step's start it leaves from
    CopyHistory history;
  };
  // The arrivals at one position, cheapest first.
  struct Node {
    int count;
    std::array<Arrival, kArrivals> arrivals;
  };

  // Keeps the step into target if it is among the cheapest ways there; target has room, or
  // its dearest path costs more.
  void Offer(Node& target, std::uint32_t cost, const LzToken& token, std::uint8_t from,
             const CopyHistory& before) const;

  std::span<const std::uint8_t> data_;
  std::uint32_t niceLength_;
  std::vector<Node> nodes_;
};
