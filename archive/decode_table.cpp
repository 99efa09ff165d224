#include "archive/decode_table.h"

#include <algorithm>

using method20::kMaxCodeLength;

void DecodeTable::Build(const std::uint8_t* lengths, int symbolCount) {
  std::array<int, 16> count{};
  for (int symbol = 0; symbol < symbolCount; ++symbol) ++count[lengths[symbol] & 0xF];
  count[0] = 0;

  std::array<std::uint32_t, 16> next{};
  std::uint32_t value = 0;
  limit_[0] = 0;
  base_[0] = 0;
  for (int length = 1; length <= kMaxCodeLength; ++length) {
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

  // A prefix's entry is final when its lowest and highest continuations give one code length
  // that the prefix covers, or a longer one whose every index falls outside the symbols (all
  // of them then give the first symbol). Any other prefix gets a second-level block.
  constexpr int shift = 16 - kFirstBits;
  second_.clear();
  for (std::uint32_t prefix = 0; prefix < first_.size(); ++prefix) {
    const std::uint32_t lowest = prefix << shift;
    const std::uint32_t highest = (lowest | ((1u << shift) - 1)) & 0xFFFE;
    const std::uint32_t low = Reference(lowest);
    const int length = static_cast<int>(low & kLengthMask);
    if (length == LengthOf(highest)) {
      const std::uint32_t index = base_[length] + ((lowest - limit_[length - 1]) >> (16 - length));
      if (length <= kFirstBits || index >= static_cast<std::uint32_t>(symbolCount_)) {
        first_[prefix] = low;
        continue;
      }
    }
    first_[prefix] = static_cast<std::uint32_t>(second_.size()) << kSymbolShift | kSecondLevel;
    for (std::uint32_t rest = 0; rest <= kSecondMask; ++rest) {
      second_.push_back(Reference(lowest | rest << 1));
    }
  }
}

int DecodeTable::LengthOf(std::uint32_t bits) const {
  int length = 1;
  while (length < kMaxCodeLength && bits >= limit_[length]) ++length;
  return length;
}

std::uint32_t DecodeTable::Reference(std::uint32_t peek) const {
  const std::uint32_t bits = peek & 0xFFFE;
  const int length = LengthOf(bits);
  std::uint32_t index = base_[length] + ((bits - limit_[length - 1]) >> (16 - length));
  // Damaged tables may point past the symbols; the first symbol stands in.
  if (index >= static_cast<std::uint32_t>(symbolCount_)) index = 0;
  return static_cast<std::uint32_t>(order_[index]) << kSymbolShift |
         static_cast<std::uint32_t>(length);
}
