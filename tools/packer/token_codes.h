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

// literal is the byte a literal token stands for.
TokenCodes CodesOf(const LzToken& token, std::uint8_t literal);
