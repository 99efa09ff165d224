/*
 * Walks a range once and picks at each position the step that saves most against plain literals,
 * putting a copy off by one byte when the next position offers a clearly better one. Best prices
 * the candidates, Emit records the choice and updates the history and counts, and Refit renews the
 * prices from recent tokens. Prices and recent counts live on between Parse calls, while history,
 * tokens and totals belong to the caller. Positions go to the finder once each and in rising
 * order, through either Best or Skip.
 */
#include "tools/packer/lazy_parser.h"

#include <algorithm>

using namespace method20;

namespace {
constexpr std::uint32_t kRefitEvery = 16384;  // tokens
constexpr std::uint32_t kSearchEveryByteFor = 128;
constexpr std::uint32_t kMaxPassOver = 15;
// Copies of 64 bytes or more; shorter ones seldom beat the audio mode on data that suits it.
constexpr std::uint32_t kProbeStride = 32;
// With probes 32 bytes apart, a copy of 64 bytes starts at most 31 before one and still has 33
// bytes from there on.
constexpr std::uint32_t kLongRepeat = 32;
}  // namespace

LazyParser::LazyParser(std::span<const std::uint8_t> data, const Settings& settings)
    : data_(data), settings_(settings), finder_(data, settings.finder) {}

void LazyParser::Best(std::uint32_t position, std::uint32_t end, const CopyHistory& history,
                      Candidate& best, int depth) {
  best = Candidate{};
  best.token.distance = 0;
  // Needs position < end, or this wraps around. Lengths are cut to room so that no token crosses
  // end.
  const std::uint32_t room = end - position;
  auto consider = [&](TokenKind kind, std::uint32_t length, std::uint32_t distance,
                      std::uint32_t price, int oldIndex = 0) {
    const std::int32_t savings =
        static_cast<std::int32_t>(length) * literalPrice_ - static_cast<std::int32_t>(price);
    // Strictly greater, so on equal savings the candidate considered first stays: old distances
    // come before new matches, and those before the short match.
    if (savings > best.savings) {
      best.savings = savings;
      best.token = {distance, static_cast<std::uint16_t>(length), kind,
                    static_cast<std::uint8_t>(oldIndex)};
    }
  };

  Match matches[MatchFinder::kMaxMatches];
  const int found = finder_.Find(position, matches, depth);

  const std::uint8_t* here = data_.data() + position;
  for (int k = 0; k < 4 && room >= 2; ++k) {
    const std::uint32_t distance = history.distances[k];
    // Most old distances fail on the first byte; test it before anything else. A distance of
    // 0, none yet, wraps around to fail the first test.
    if (distance - 1 >= position || here[-static_cast<std::ptrdiff_t>(distance)] != here[0]) {
      continue;
    }
    // The same distance in an earlier slot has been considered already.
    if (std::find(history.distances.begin(), history.distances.begin() + k, distance) !=
        history.distances.begin() + k) {
      continue;
    }
    const std::uint32_t length =
        finder_.Length(position, distance, std::min(MaxOldLength(distance), room));
    // This kind can only repeat the last length exactly, so a longer match is cut to it; the full
    // length is still offered as an old distance below.
    if (k == 0 && history.lastLength != 0 && length >= history.lastLength) {
      consider(TokenKind::kRepeatLast, history.lastLength, distance, prices_.RepeatLast());
    }
    if (length >= kMinOldLength + OldDistanceBonus(distance)) {
      consider(TokenKind::kOldDistance, length, distance, prices_.OldDistance(k, length, distance),
               k);
    }
  }
  for (int i = 0; i < found; ++i) {
    const std::uint32_t distance = matches[i].distance;
    const std::uint32_t length = std::min({matches[i].length, MaxMatchLength(distance), room});
    // Tested after the cut, since a match long enough in the finder can fall below the minimum
    // near end.
    if (length >= kMinMatch + MatchBonus(distance)) {
      consider(TokenKind::kMatch, length, distance, prices_.Match(length, distance));
    }
  }
  // ShortDistance is given no position, so it has to be read after the Find for this one.
  const std::uint32_t shortDistance = finder_.ShortDistance();
  if (room >= 2 && shortDistance != 0) {
    consider(TokenKind::kShortMatch, 2, shortDistance, prices_.ShortMatch(shortDistance));
  }
}

bool LazyParser::FindsLongRepeat(std::uint32_t begin, std::uint32_t end) const {
  return finder_.Repeats(begin, end, kProbeStride, kLongRepeat);
}

void LazyParser::Emit(const LzToken& token, std::uint32_t position, CopyHistory& history,
                      std::vector<LzToken>& out, LzStatistics& counts) {
  out.push_back(token);
  if (token.kind == TokenKind::kLiteral) {
    // Counted twice on purpose: recent_ is halved at each refit and drives the prices, while
    // counts keeps the caller's full totals.
    ++recent_.main[data_[position]];
    ++counts.main[data_[position]];
  } else {
    history.Apply(token);
    const TokenCodes codes = CodesOf(token, data_[position]);
    recent_.Add(codes);
    counts.Add(codes);
  }
  if (++sinceRefit_ == kRefitEvery) Refit();
}

void LazyParser::Refit() {
  const LzCodes codes = LzCodes::Fit(recent_);
  prices_ = PriceModel::FromLengths(codes.lengths);
  std::uint64_t literals = 0, bits = 0;
  for (int b = 0; b < 256; ++b) {
    literals += recent_.main[b];
    bits +=
        static_cast<std::uint64_t>(recent_.main[b]) * prices_.Literal(static_cast<std::uint8_t>(b));
  }
  // The average price of a literal, weighted by use; without any literals the former value stays.
  if (literals > 0) literalPrice_ = static_cast<std::int32_t>(bits / literals);
  // Keep half of the past so that the prices follow the data without jumping.
  for (auto& f : recent_.main) f /= 2;
  // A symbol used 100 times between refits is counted as 100, 150, then 175 at successive ones,
  // while a count of 1 drops to 0.
  for (auto& f : recent_.distance) f /= 2;
  for (auto& f : recent_.repeat) f /= 2;
  recent_.extraBits = 0;
  sinceRefit_ = 0;
}

void LazyParser::Parse(std::uint32_t begin, std::uint32_t end, CopyHistory& history,
                       std::vector<LzToken>& out, LzStatistics& counts) {
  std::uint32_t position = begin;
  std::uint32_t misses = 0;  // literals since the last match
  if (position >= end) return;
  Candidate current, next;
  Best(position, end, history, current);
  while (position < end) {
    if (current.savings <= 0) {
      Emit(LzToken{}, position, history, out, counts);
      ++position;
      // Long stretches without matches (packed or noisy data) are searched ever more sparsely;
      // the positions passed over still enter the chains, so that a later repeat of the
      // stretch is found from whichever position is searched first.
      if (settings_.accelerate && ++misses > kSearchEveryByteFor) {
        // Passing over starts at 160 misses with one position and reaches the cap of 15 at 608.
        // Literals passed over count as misses too, so the steps grow faster as the stretch goes
        // on.
        const std::uint32_t passOver = std::min((misses - kSearchEveryByteFor) / 32, kMaxPassOver);
        for (std::uint32_t k = 0; k < passOver && position < end; ++k, ++misses) {
          finder_.Skip(position);
          Emit(LzToken{}, position++, history, out, counts);
        }
      }
      if (position < end) Best(position, end, history, current);
      continue;
    }
    misses = 0;
    std::uint32_t entered = position;  // the last position the finder has seen
    // A copy of niceLength or more is taken at once, without the cost of a second search.
    if (settings_.lazy && current.token.length < settings_.finder.niceLength &&
        position + 1 < end) {
      Best(position + 1, end, history, next, settings_.lazyDepth);
      entered = position + 1;
      // The gain must exceed kOne to make up for putting a literal first. That literal leaves the
      // history as it was, so next remains valid and becomes current without another search; it
      // may in turn be put off for the position after it.
      if (next.savings > current.savings + static_cast<std::int32_t>(PriceModel::kOne)) {
        Emit(LzToken{}, position, history, out, counts);
        ++position;
        current = next;
        continue;
      }
    }
    Emit(current.token, position, history, out, counts);
    const std::uint32_t after = position + current.token.length;
    // Starts past what Best has entered, which is one further after a look ahead, so that no
    // position enters twice; after itself is left to the next Best.
    finder_.Skip(entered + 1, after);
    position = after;
    if (position < end) Best(position, end, history, current);
  }
}
