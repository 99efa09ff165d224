/*
 * Turns a block's cached matches into tokens, one stretch at a time. Within a stretch each
 * position offers its literal and copies to later positions, which keep the cheapest offer;
 * walking back from the end gives the tokens, and the history found there seeds the next stretch.
 * The node table is scratch space reused by every call, so calls on one parser must not overlap.
 */
#include "tools/packer/optimal_parser.h"

#include <algorithm>
#include <limits>
#include <optional>

using namespace method20;

namespace {
// Positions decided together; a longer stretch finds little more and costs memory.
constexpr std::uint32_t kStretch = 4096;
constexpr std::uint32_t kUnreached = std::numeric_limits<std::uint32_t>::max();
}  // namespace

// One node more than kStretch, because a full stretch needs one for its end too.
OptimalParser::OptimalParser(std::span<const std::uint8_t> data, std::uint32_t niceLength)
    : data_(data), niceLength_(niceLength), nodes_(kStretch + 1) {}

void OptimalParser::Parse(const MatchCache& cache, std::uint32_t begin, std::uint32_t end,
                          const PriceModel& prices, CopyHistory& history,
                          std::vector<LzToken>& out) {
  std::vector<LzToken> reversed;
  std::uint32_t start = begin;
  while (start < end) {
    const std::uint32_t limit = std::min(end, start + kStretch);
    for (std::uint32_t i = 0; i <= limit - start; ++i) nodes_[i].cost = kUnreached;
    nodes_[0].cost = 0;
    nodes_[0].history = history;

    std::uint32_t stop = limit;       // where the stretch's path ends
    std::optional<LzToken> longStep;  // a long copy taken at stop
    for (std::uint32_t position = start; position < limit; ++position) {
      const Node& node = nodes_[position - start];
      const CopyHistory& past = node.history;
      const std::uint32_t room = limit - position;
      auto relax = [&](std::uint32_t price, const LzToken& token) {
        Node& target = nodes_[position - start + token.length];
        const std::uint32_t cost = node.cost + price;
        // Strict, so at equal cost the earlier offer stays: the literal, then old distances, the
        // short match and last the cached matches.
        if (cost < target.cost) {
          target.cost = cost;
          target.token = token;
          target.history = past;
          target.history.Apply(token);
        }
      };

      const auto matches = cache.At(position);
      std::uint32_t oldLengths[4] = {};
      LzToken longest;  // the longest copy here, for the early decision
      for (int k = 0; k < 4; ++k) {
        const std::uint32_t distance = past.distances[k];
        if (distance == 0 || distance > position) continue;
        // A distance held in two slots is tried only under the lower one; the other's length stays
        // 0, so the loops below offer nothing for it.
        if (std::find(past.distances.begin(), past.distances.begin() + k, distance) !=
            past.distances.begin() + k) {
          continue;
        }
        // Measured to the block's end, not the stretch's, so that a long copy may run past limit;
        // room trims the ordinary steps later.
        oldLengths[k] = CommonLength(data_, position, distance,
                                     std::min(MaxOldLength(distance), end - position));
        if (oldLengths[k] >= kMinOldLength + OldDistanceBonus(distance) &&
            oldLengths[k] > longest.length) {
          longest = {distance, static_cast<std::uint16_t>(oldLengths[k]), TokenKind::kOldDistance,
                     static_cast<std::uint8_t>(k)};
        }
      }
      if (!matches.empty()) {
        const Match& last = matches.back();
        const std::uint32_t length =
            std::min({last.length, MaxMatchLength(last.distance), end - position});
        if (length > longest.length && length >= kMinMatch + MatchBonus(last.distance)) {
          longest = {last.distance, static_cast<std::uint16_t>(length), TokenKind::kMatch, 0};
        }
      }
      // All steps into this position have been offered by now, so its node is final and the path
      // can end here. With start 0, position 100 and a copy of 200, the next stretch starts at
      // 300.
      if (longest.length >= niceLength_) {
        stop = position;
        longStep = longest;
        break;
      }

      // This step reaches the next position from each one visited, so no node is expanded while
      // its cost is still kUnreached, where adding a price would wrap.
      relax(prices.Literal(data_[position]), LzToken{});
      for (int k = 0; k < 4; ++k) {
        const std::uint32_t distance = past.distances[k];
        const std::uint32_t length = std::min(oldLengths[k], room);
        if (k == 0 && past.lastLength != 0 && past.lastLength <= length) {
          relax(prices.RepeatLast(),
                {distance, static_cast<std::uint16_t>(past.lastLength), TokenKind::kRepeatLast, 0});
        }
        for (std::uint32_t l = kMinOldLength + OldDistanceBonus(distance); l <= length; ++l) {
          relax(prices.OldDistance(k, l, distance),
                {distance, static_cast<std::uint16_t>(l), TokenKind::kOldDistance,
                 static_cast<std::uint8_t>(k)});
        }
      }
      const std::uint32_t shortDistance = cache.ShortDistance(position);
      if (shortDistance != 0 && room >= 2) {
        relax(prices.ShortMatch(shortDistance), {shortDistance, 2, TokenKind::kShortMatch, 0});
      }
      std::uint32_t covered = kMinMatch - 1;
      for (const Match& match : matches) {
        const std::uint32_t distance = match.distance;
        const std::uint32_t top = std::min({match.length, MaxMatchLength(distance), room});
        const std::uint32_t distancePrice = prices.MatchDistance(distance);
        // Each match offers only lengths beyond those already covered: after one of length 5, a
        // match of length 9 is tried from 6 to 9, or from its distance's minimum if that is
        // higher.
        for (std::uint32_t l = std::max(covered + 1, kMinMatch + MatchBonus(distance)); l <= top;
             ++l) {
          relax(prices.MatchLength(l, distance) + distancePrice,
                {distance, static_cast<std::uint16_t>(l), TokenKind::kMatch, 0});
        }
        covered = std::max(covered, top);
      }
    }

    // Walk the cheapest path back from its end.
    reversed.clear();
    for (std::uint32_t at = stop - start; at > 0; at -= nodes_[at].token.length) {
      reversed.push_back(nodes_[at].token);
    }
    out.insert(out.end(), reversed.rbegin(), reversed.rend());
    history = nodes_[stop - start].history;
    start = stop;
    // Applied after the path's own history, since an old-distance slot in this step was chosen
    // against the history at stop.
    if (longStep) {
      out.push_back(*longStep);
      history.Apply(*longStep);
      start += longStep->length;
    }
  }
}
