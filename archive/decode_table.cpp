#include "archive/decode_table.h"

#include <algorithm>

void DecodeTable::Build(const std::uint8_t* lengths, int symbolCount) {
  std::array<int, 16> count{};
  for (int symbol = 0; symbol < symbolCount; ++symbol) ++count[lengths[symbol] & 0xF];
  count[0] = 0;

  std::array<std::uint32_t, 16> next{};
  std::uint32_t value = 0;
  limit_[0] = 0;
  base_[0] = 0;
  for (int length = 1; length <= method20::kMaxCodeLength; ++length) {
    value = 2 * (value + count[length]);
    limit_[length] = std::min<std::uint32_t>(value << (15 - length), 0xFFFF);
    base_[length] = base_[length - 1] + count[length - 1];
    next[length] = base_[length];
  }
  for (int symbol = 0; symbol < symbolCount; ++symbol) {
    const int length = lengths[symbol] & 0xF;
    if (length != 0) order_[next[length]++] = static_cast<std::uint16_t>(symbol);
  }
  symbolCount_ = symbolCount;

  // A prefix is settled when its lowest and highest 16-bit continuations fall below the same
  // smallest limit; both walk up the limits as the prefix grows.
  constexpr int shift = 16 - kQuickBits;
  int shortest = 1;
  int longest = 1;
  for (std::uint32_t prefix = 0; prefix < quickLength_.size(); ++prefix) {
    const std::uint32_t lowest = prefix << shift;
    const std::uint32_t highest = lowest | ((1u << shift) - 1);
    while (shortest < method20::kMaxCodeLength && lowest >= limit_[shortest]) ++shortest;
    while (longest < method20::kMaxCodeLength && highest >= limit_[longest]) ++longest;
    quickLength_[prefix] =
        static_cast<std::uint8_t>(shortest | (shortest != longest ? kUnsettled : 0));
  }
}
