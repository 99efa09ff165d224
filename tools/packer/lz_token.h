#pragma once

#include <array>
#include <cstdint>

#include "archive/method20_tables.h"

// One step of the LZ77 stream, as the parser chose it. Which code carries it is part of the
// choice, because several codes may describe the same copy at different prices.
enum class TokenKind : std::uint8_t {
  kLiteral,      // one byte
  kRepeatLast,   // code 256: the last length at the last distance
  kOldDistance,  // codes 257..260: one of the four last distances, with a length of its own
  kShortMatch,   // codes 261..268: length 2, distance up to 256
  kMatch,        // codes 270..297: a length slot, then a distance
};

struct LzToken {
  std::uint32_t distance = 0;
  std::uint16_t length = 1;
  TokenKind kind = TokenKind::kLiteral;
  std::uint8_t oldIndex = 0;  // for kOldDistance: 0 is the most recent distance
};

// What both sides remember of the copies so far: the last four distances, newest first (every
// copy, repeats included, pushes its distance), and the last copy's length.
struct CopyHistory {
  std::array<std::uint32_t, 4> distances{};
  std::uint32_t lastLength = 0;

  void Push(std::uint32_t length, std::uint32_t distance) {
    distances = {distance, distances[0], distances[1], distances[2]};
    lastLength = length;
  }
  void Apply(const LzToken& token) {
    if (token.kind != TokenKind::kLiteral) Push(token.length, token.distance);
  }
  bool operator==(const CopyHistory&) const = default;
};

namespace method20 {

// The decoder lengthens copies at large distances; these bonuses are taken off before coding.
inline std::uint32_t MatchBonus(std::uint32_t distance) {
  return (distance >= kLongDistance ? 1u : 0u) + (distance >= kMediumDistance ? 1u : 0u);
}
inline std::uint32_t OldDistanceBonus(std::uint32_t distance) {
  return MatchBonus(distance) + (distance >= kRepeatDistance ? 1u : 0u);
}

inline constexpr std::uint32_t kMinMatch = 3;          // before the bonus
inline constexpr std::uint32_t kMinOldLength = 2;      // before the bonus
inline constexpr std::uint32_t kMaxLengthValue = 255;  // the largest coded length value
inline constexpr std::uint32_t kMaxCopy = 260;         // the longest copy of any code
inline constexpr std::uint32_t kMaxShortDistance = 256;
// Matches reach back at most this far, inside the decoder's window.
inline constexpr std::uint32_t kMaxDistance = kWindowSize - 1;

inline std::uint32_t MaxMatchLength(std::uint32_t distance) {
  return kMinMatch + kMaxLengthValue + MatchBonus(distance);
}
inline std::uint32_t MaxOldLength(std::uint32_t distance) {
  return kMinOldLength + kMaxLengthValue + OldDistanceBonus(distance);
}

namespace detail {

template <std::size_t N, std::size_t Slots>
constexpr std::array<std::uint8_t, N> SlotTable(const std::array<std::uint32_t, Slots>& base) {
  std::array<std::uint8_t, N> table{};
  std::size_t slot = 0;
  for (std::size_t value = 0; value < N; ++value) {
    while (slot + 1 < Slots && base[slot + 1] <= value) ++slot;
    table[value] = static_cast<std::uint8_t>(slot);
  }
  return table;
}

inline constexpr auto kLengthSlots = SlotTable<256>(kLengthBase);
inline constexpr auto kShortSlots = SlotTable<256>(kShortDistanceBase);

}  // namespace detail

// Slots of a length value (0..255), a distance value (distance - 1) and a short distance value.
// Inline: the parsers price and code every token they keep.
inline int LengthSlot(std::uint32_t value) { return detail::kLengthSlots[value]; }
inline int ShortDistanceSlot(std::uint32_t value) { return detail::kShortSlots[value]; }
inline int DistanceSlot(std::uint32_t value) {
  if (value < 4) return static_cast<int>(value);
  // Two slots per power of two up to 0x40000, then slots 0x10000 wide.
  if (value >= kDistanceBase[36]) return 36 + static_cast<int>((value - kDistanceBase[36]) >> 16);
  const int top = 31 - __builtin_clz(value);
  return 2 * top + static_cast<int>((value >> (top - 1)) & 1);
}

}  // namespace method20
