/*
 * Turns code lengths or symbol counts into the prices a parser adds up. Each way in lays out one
 * price per symbol, main table first, then distance, then repeat length, and ends in
 * FromSymbolPrices. That fills the lookup tables, with the extra bits of lengths and short
 * distances already added in.
 */
#include "tools/packer/price_model.h"

#include <algorithm>
#include <cmath>
#include <vector>

using namespace method20;

namespace {
// One bit above the longest code, so a symbol without a code costs more than one with, yet keeps a
// finite price.
constexpr std::uint32_t kUnusedBits = kMaxCodeLength + 1;
}

PriceModel PriceModel::Initial() {
  std::vector<std::uint8_t> lengths(kTableSize, 0);
  std::fill_n(lengths.begin(), 256, 8);
  lengths[kRepeatLast] = 7;
  for (int s = kFirstOldDistance; s < kFirstShortMatch; ++s) lengths[s] = 7;
  for (int s = kFirstShortMatch; s < kNewTables; ++s) lengths[s] = 8;
  for (int s = kFirstMatch; s < kMainSymbols; ++s) lengths[s] = 7;
  for (int s = 0; s < kDistanceSymbols; ++s) lengths[kMainSymbols + s] = 6;
  for (int s = 0; s < kRepeatSymbols; ++s) lengths[kMainSymbols + kDistanceSymbols + s] = 5;
  return FromLengths(lengths);
}

PriceModel PriceModel::FromLengths(std::span<const std::uint8_t> lengths) {
  std::array<std::uint32_t, kTableSize> prices;
  for (int s = 0; s < kTableSize; ++s) {
    prices[s] = (lengths[s] != 0 ? lengths[s] : kUnusedBits) * kOne;
  }
  return FromSymbolPrices(prices);
}

PriceModel PriceModel::FromStatistics(const LzStatistics& statistics) {
  std::array<std::uint32_t, kTableSize> prices;
  std::size_t next = 0;
  // next runs on from call to call, so the order of the calls below sets the layout.
  auto table = [&](std::span<const std::uint32_t> counts) {
    double total = 0;
    for (const std::uint32_t count : counts) total += count;
    // A count of 1 in 8 gives 3 bits, stored as 48; a table's only used symbol gives 0. With no
    // counts at all, the zero total is never divided by.
    for (const std::uint32_t count : counts) {
      // No code is longer than the longest the table allows.
      const double bits = count != 0 ? std::min(-std::log2(count / total), double{kMaxCodeLength})
                                     : double{kUnusedBits};
      prices[next++] = static_cast<std::uint32_t>(std::lround(bits * kOne));
    }
  };
  table(statistics.main);
  table(statistics.distance);
  table(statistics.repeat);
  return FromSymbolPrices(prices);
}

PriceModel PriceModel::FromSymbolPrices(std::span<const std::uint32_t, kTableSize> prices) {
  auto price = [&](int index) { return prices[index]; };
  PriceModel model;
  // Filled first, as the match length and short match prices below read main_.
  for (int s = 0; s < kMainSymbols; ++s) model.main_[s] = price(s);
  for (int s = 0; s < kDistanceSymbols; ++s) model.distance_[s] = price(kMainSymbols + s);
  for (std::uint32_t value = 0; value < 256; ++value) {
    const int slot = LengthSlot(value);
    model.matchLength_[value] = model.main_[kFirstMatch + slot] + kLengthBits[slot] * kOne;
    model.repeatLength_[value] =
        price(kMainSymbols + kDistanceSymbols + slot) + kLengthBits[slot] * kOne;
  }
  for (std::uint32_t value = 0; value < kMaxShortDistance; ++value) {
    const int slot = ShortDistanceSlot(value);
    model.short_[value] = model.main_[kFirstShortMatch + slot] + kShortDistanceBits[slot] * kOne;
  }
  return model;
}
