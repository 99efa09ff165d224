#include "tools/packer/optimal_parser.h"

#include <algorithm>
#include <cstring>
#include <limits>

using namespace method20;

namespace {
// Positions decided together: the path must end at a stretch's end. Shorter stretches cut
// long copies now and then; longer ones find little more and cost memory.
constexpr std::uint32_t kStretch = 32768;
}  // namespace

OptimalParser::OptimalParser(std::span<const std::uint8_t> data, std::uint32_t niceLength)
    : data_(data),
      niceLength_(niceLength),
      nodes_(std::min<std::size_t>(kStretch, data.size()) + 1) {}

void OptimalParser::Offer(Node& target, std::uint32_t cost, const LzToken& token, std::uint8_t from,
                          const CopyHistory& before) const {
  CopyHistory history = before;
  history.Apply(token);
  // A path that meets the same history here is only worth keeping if it is cheaper.
  int slot = 0;
  while (slot < target.count && target.arrivals[slot].history != history) ++slot;
  if (slot < target.count) {
    if (cost >= target.arrivals[slot].cost) return;
  } else if (target.count < kArrivals) {
    slot = target.count++;
  } else {
    slot = kArrivals - 1;
  }
  for (; slot > 0 && target.arrivals[slot - 1].cost > cost; --slot) {
    target.arrivals[slot] = target.arrivals[slot - 1];
  }
  target.arrivals[slot] = {cost, token, from, history};
}

void OptimalParser::Parse(const MatchCache& cache, std::uint32_t begin, std::uint32_t end,
                          const PriceModel& prices, CopyHistory& history,
                          std::vector<LzToken>& out) {
  std::vector<LzToken> reversed;
  std::uint32_t start = begin;
  while (start < end) {
    const std::uint32_t limit = std::min(end, start + kStretch);
    for (std::uint32_t i = 0; i <= limit - start; ++i) nodes_[i].count = 0;
    nodes_[0].count = 1;
    nodes_[0].arrivals[0] = {0, LzToken{}, 0, history};

    // Weighing every length from every path inside long copies would take most of the time on
    // long runs, yet some cheaper splits of a run start inside it (most on runs of one byte):
    // there the cheapest paths go on, with copies at full length only.
    std::uint32_t insideUntil = 0;
    for (std::uint32_t position = start; position < limit; ++position) {
      const Node& node = nodes_[position - start];
      const bool inside = position < insideUntil;
      const int paths = inside ? std::min(node.count, kInsideArrivals) : node.count;
      const std::uint32_t room = limit - position;
      const auto matches = cache.At(position);
      // Every copy from an old distance takes two bytes at least: most distances fail on those.
      std::uint16_t pair = 0;
      if (room >= 2) std::memcpy(&pair, data_.data() + position, 2);
      std::uint32_t longest = 0;  // the longest copy offered from here
      for (int a = 0; a < paths; ++a) {
        const Arrival& arrival = node.arrivals[a];
        const CopyHistory& past = arrival.history;
        auto relax = [&](std::uint32_t price, const LzToken& token) {
          longest = std::max<std::uint32_t>(longest, token.length);
          Node& target = nodes_[position - start + token.length];
          const std::uint32_t cost = arrival.cost + price;
          // Most steps lose to every path kept at their end already: they cost no call.
          if (target.count == kArrivals && cost >= target.arrivals[kArrivals - 1].cost) return;
          Offer(target, cost, token, static_cast<std::uint8_t>(a), past);
        };

        relax(prices.Literal(data_[position]), LzToken{});
        // A dearer path with the same distances as a cheaper one differs only in the last
        // length: every other copy from it costs more and leaves the same history behind.
        bool echo = false;
        for (int b = 0; b < a; ++b)
          echo = echo || node.arrivals[b].history.distances == past.distances;
        for (int k = 0; k < (echo ? 1 : 4); ++k) {
          const std::uint32_t distance = past.distances[k];
          if (distance == 0 || distance > position || room < 2) continue;
          std::uint16_t there;
          std::memcpy(&there, data_.data() + position - distance, 2);
          if (there != pair) continue;
          if (std::find(past.distances.begin(), past.distances.begin() + k, distance) !=
              past.distances.begin() + k) {
            continue;
          }
          // The repeat of the last copy may be longer than any old-distance code.
          const std::uint32_t reach =
              std::max(MaxOldLength(distance), k == 0 ? past.lastLength : 0);
          const std::uint32_t length =
              CommonLength(data_, position, distance, std::min(reach, room));
          if (k == 0 && past.lastLength != 0 && past.lastLength <= length) {
            relax(prices.RepeatLast(), {distance, static_cast<std::uint16_t>(past.lastLength),
                                        TokenKind::kRepeatLast, 0});
          }
          if (echo) continue;
          const std::uint32_t top = std::min(length, MaxOldLength(distance));
          const std::uint32_t shortest = kMinOldLength + OldDistanceBonus(distance);
          for (std::uint32_t l = inside ? std::max(shortest, top) : shortest; l <= top; ++l) {
            relax(prices.OldDistance(k, l, distance),
                  {distance, static_cast<std::uint16_t>(l), TokenKind::kOldDistance,
                   static_cast<std::uint8_t>(k)});
          }
        }
        const std::uint32_t shortDistance = cache.ShortDistance(position);
        if (shortDistance != 0 && room >= 2 && !echo) {
          relax(prices.ShortMatch(shortDistance), {shortDistance, 2, TokenKind::kShortMatch, 0});
        }
        if (a >= kMatchArrivals) continue;
        std::uint32_t covered = kMinMatch - 1;
        for (const Match& match : matches) {
          const std::uint32_t distance = match.distance;
          const std::uint32_t top = std::min({match.length, MaxMatchLength(distance), room});
          const std::uint32_t distancePrice = prices.MatchDistance(distance);
          const std::uint32_t shortest = std::max(covered + 1, kMinMatch + MatchBonus(distance));
          for (std::uint32_t l = inside ? std::max(shortest, top) : shortest; l <= top; ++l) {
            relax(prices.MatchLength(l, distance) + distancePrice,
                  {distance, static_cast<std::uint16_t>(l), TokenKind::kMatch, 0});
          }
          covered = std::max(covered, top);
        }
      }
      if (longest >= niceLength_) insideUntil = std::max(insideUntil, position + longest);
    }

    // Walk the cheapest path back from the stretch's end.
    int at = 0;
    history = nodes_[limit - start].arrivals[0].history;
    reversed.clear();
    for (std::uint32_t position = limit - start; position > 0;) {
      const Arrival& arrival = nodes_[position].arrivals[at];
      reversed.push_back(arrival.token);
      at = arrival.from;
      position -= arrival.token.length;
    }
    out.insert(out.end(), reversed.rbegin(), reversed.rend());
    start = limit;
  }
}
