/*
 * Translates a token into the table symbols and extra bits it is written with. Lengths and short
 * distances find their slot in tables worked out at compile time, and InSlot turns the rest of the
 * value above the slot's base into extra bits.
 */
#include "tools/packer/token_codes.h"

#include <array>

namespace method20 {

namespace {

// Gives each value the last slot whose base is not above it. The bases must rise, as slot only
// moves forward: with bases 0, 1, 2, 4, value 3 gets slot 2 and value 4 gets slot 3.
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

constexpr auto kLengthSlots = SlotTable<256>(kLengthBase);
constexpr auto kShortSlots = SlotTable<256>(kShortDistanceBase);

}  // namespace

// value must be below 256, the size of the table.
int LengthSlot(std::uint32_t value) { return kLengthSlots[value]; }
int ShortDistanceSlot(std::uint32_t value) { return kShortSlots[value]; }

}  // namespace method20

using namespace method20;

namespace {

// A value's slot with the value's offset in it and the width of that offset.
struct Slotted {
  int slot;
  std::uint32_t extra;
  int extraBits;
};

template <std::size_t N>
Slotted InSlot(std::uint32_t value, int slot, const std::array<std::uint32_t, N>& base,
               const std::array<std::uint8_t, N>& bits) {
  return {slot, value - base[slot], bits[slot]};
}

}  // namespace

TokenCodes CodesOf(const LzToken& token, std::uint8_t literal) {
  // What a case leaves alone stays zero and second stays kNone, so literals and repeats consist of
  // a main symbol only.
  TokenCodes codes;
  switch (token.kind) {
    case TokenKind::kLiteral:
      codes.main = literal;
      break;
    case TokenKind::kRepeatLast:
      codes.main = kRepeatLast;
      break;
    case TokenKind::kOldDistance: {
      // The length must be at least the minimum plus the bonus, or the unsigned value wraps and
      // indexes past the slot table. PriceModel::OldDistance subtracts the same amounts, so the
      // two must change together.
      const std::uint32_t value = token.length - kMinOldLength - OldDistanceBonus(token.distance);
      const Slotted length = InSlot(value, LengthSlot(value), kLengthBase, kLengthBits);
      codes.main = kFirstOldDistance + token.oldIndex;
      codes.second = TokenCodes::kRepeat;
      codes.secondSymbol = length.slot;
      codes.secondExtra = length.extra;
      codes.secondExtraBits = length.extraBits;
      break;
    }
    case TokenKind::kShortMatch: {
      const std::uint32_t value = token.distance - 1;
      const Slotted distance =
          InSlot(value, ShortDistanceSlot(value), kShortDistanceBase, kShortDistanceBits);
      // Only the distance is coded here; the token's length goes into none of the codes.
      codes.main = kFirstShortMatch + distance.slot;
      codes.mainExtra = distance.extra;
      codes.mainExtraBits = distance.extraBits;
      break;
    }
    case TokenKind::kMatch: {
      const std::uint32_t value = token.length - kMinMatch - MatchBonus(token.distance);
      const Slotted length = InSlot(value, LengthSlot(value), kLengthBase, kLengthBits);
      const std::uint32_t distanceValue = token.distance - 1;
      const Slotted distance =
          InSlot(distanceValue, DistanceSlot(distanceValue), kDistanceBase, kDistanceBits);
      // One main symbol says both that this is a match and which slot its length is in.
      codes.main = kFirstMatch + length.slot;
      codes.mainExtra = length.extra;
      codes.mainExtraBits = length.extraBits;
      codes.second = TokenCodes::kDistance;
      codes.secondSymbol = distance.slot;
      codes.secondExtra = distance.extra;
      codes.secondExtraBits = distance.extraBits;
      break;
    }
  }
  return codes;
}
