#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "archive/method20_tables.h"
#include "tools/packer/lz_statistics.h"
#include "tools/packer/lz_token.h"

// What each way of coding a step would cost, in sixteenths of a bit, under given code lengths.
// The parsers weigh their choices with it.
class PriceModel {
 public:
  static constexpr std::uint32_t kOne = 16;  // one bit

  // Rough prices for data not yet seen.
  static PriceModel Initial();
  // From a table set's lengths (main, distance, repeat length); unused symbols are priced as
  // if they had a long code.
  static PriceModel FromLengths(std::span<const std::uint8_t> lengths);
  // From how often each symbol was used: each priced at its share of its table, in fractions
  // of a bit, which steer a parse better than the whole bits of fitted codes do.
  static PriceModel FromStatistics(const LzStatistics& statistics);

  std::uint32_t Literal(std::uint8_t byte) const { return main_[byte]; }
  std::uint32_t RepeatLast() const { return main_[method20::kRepeatLast]; }
  std::uint32_t OldDistance(int index, std::uint32_t length, std::uint32_t distance) const {
    return main_[method20::kFirstOldDistance + index] +
           repeatLength_[length - method20::kMinOldLength - method20::OldDistanceBonus(distance)];
  }
  std::uint32_t ShortMatch(std::uint32_t distance) const { return short_[distance - 1]; }
  // A match's price splits into its length part and its distance part.
  std::uint32_t MatchLength(std::uint32_t length, std::uint32_t distance) const {
    return matchLength_[length - method20::kMinMatch - method20::MatchBonus(distance)];
  }
  std::uint32_t MatchDistance(std::uint32_t distance) const {
    const int slot = method20::DistanceSlot(distance - 1);
    return distance_[slot] + method20::kDistanceBits[slot] * kOne;
  }
  std::uint32_t Match(std::uint32_t length, std::uint32_t distance) const {
    return MatchLength(length, distance) + MatchDistance(distance);
  }

 private:
  // From a price for every symbol of the three tables, laid out as a table set sends them.
  static PriceModel FromSymbolPrices(std::span<const std::uint32_t, method20::kTableSize> prices);

  std::array<std::uint32_t, method20::kMainSymbols> main_{};
  std::array<std::uint32_t, method20::kDistanceSymbols> distance_{};
  std::array<std::uint32_t, 256> matchLength_{};
  std::array<std::uint32_t, 256> repeatLength_{};
  std::array<std::uint32_t, method20::kMaxShortDistance> short_{};
};
