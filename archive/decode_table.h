#pragma once

#include <array>
#include <cstdint>

#include "archive/bit_input.h"
#include "archive/method20_tables.h"

// A canonical Huffman decode table built from code lengths: limits and bases per length and the
// symbols ordered by length, then by value. A prefix table settles the code length of most
// codes in one look-up; it gives exactly the length the search over the limits would.
class DecodeTable {
 public:
  void Build(const std::uint8_t* lengths, int symbolCount);

  int Decode(BitInput& input) const {
    const std::uint32_t bits = input.Peek() & 0xFFFE;
    const std::uint8_t quick = quickLength_[bits >> (16 - kQuickBits)];
    int length = quick & kLengthMask;
    if (quick & kUnsettled) {
      while (length < method20::kMaxCodeLength && bits >= limit_[length]) ++length;
    }
    input.Skip(length);
    std::uint32_t index = base_[length] + ((bits - limit_[length - 1]) >> (16 - length));
    // Damaged tables may point past the symbols; the first symbol stands in.
    if (index >= static_cast<std::uint32_t>(symbolCount_)) index = 0;
    return order_[index];
  }

 private:
  static constexpr int kQuickBits = 10;
  static constexpr std::uint8_t kUnsettled = 0x80;
  static constexpr std::uint8_t kLengthMask = 0x7F;

  int symbolCount_ = 0;
  std::array<std::uint32_t, 16> limit_{};
  std::array<std::uint32_t, 16> base_{};
  std::array<std::uint16_t, method20::kMainSymbols> order_{};
  std::array<std::uint8_t, 1 << kQuickBits> quickLength_{};
};
