#pragma once

#include <cstdint>

#include "tools/packer/lz_token.h"

// The codes one token is written with: a main-table symbol and the bits after it, then for
// matches a distance symbol and for old distances a repeat-length symbol, each followed by its
// own extra bits. Kept small: the block writer holds a block's worth of them.
struct TokenCodes {
  enum Second : std::uint8_t { kNone, kDistance, kRepeat };

  std::uint16_t main = 0;
  std::uint8_t mainExtraBits = 0;
  Second second = kNone;
  std::uint16_t mainExtra = 0;
  std::uint8_t secondSymbol = 0;
  std::uint8_t secondExtraBits = 0;
  std::uint16_t secondExtra = 0;  // extra bits are never more than 16
};

// literal is the byte a literal token stands for. Inline: the parser codes every token it
// keeps, and the block writer again.
[[gnu::always_inline]] inline TokenCodes CodesOf(const LzToken& token, std::uint8_t literal) {
  using namespace method20;
  TokenCodes codes;
  switch (token.kind) {
    case TokenKind::kLiteral:
      codes.main = literal;
      break;
    case TokenKind::kRepeatLast:
      codes.main = kRepeatLast;
      break;
    case TokenKind::kOldDistance: {
      const std::uint32_t value = token.length - kMinOldLength - OldDistanceBonus(token.distance);
      const int slot = LengthSlot(value);
      codes.main = static_cast<std::uint16_t>(kFirstOldDistance + token.oldIndex);
      codes.second = TokenCodes::kRepeat;
      codes.secondSymbol = static_cast<std::uint8_t>(slot);
      codes.secondExtra = static_cast<std::uint16_t>(value - kLengthBase[slot]);
      codes.secondExtraBits = kLengthBits[slot];
      break;
    }
    case TokenKind::kShortMatch: {
      const std::uint32_t value = token.distance - 1;
      const int slot = ShortDistanceSlot(value);
      codes.main = static_cast<std::uint16_t>(kFirstShortMatch + slot);
      codes.mainExtra = static_cast<std::uint16_t>(value - kShortDistanceBase[slot]);
      codes.mainExtraBits = kShortDistanceBits[slot];
      break;
    }
    case TokenKind::kMatch: {
      const std::uint32_t value = token.length - kMinMatch - MatchBonus(token.distance);
      const int slot = LengthSlot(value);
      const std::uint32_t distanceValue = token.distance - 1;
      const int distanceSlot = DistanceSlot(distanceValue);
      codes.main = static_cast<std::uint16_t>(kFirstMatch + slot);
      codes.mainExtra = static_cast<std::uint16_t>(value - kLengthBase[slot]);
      codes.mainExtraBits = kLengthBits[slot];
      codes.second = TokenCodes::kDistance;
      codes.secondSymbol = static_cast<std::uint8_t>(distanceSlot);
      codes.secondExtra = static_cast<std::uint16_t>(distanceValue - kDistanceBase[distanceSlot]);
      codes.secondExtraBits = kDistanceBits[distanceSlot];
      break;
    }
  }
  return codes;
}
