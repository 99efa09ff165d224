#pragma once

#include <cstdint>

#include "tools/packer/lz_token.h"

// The codes one token is written with: a main-table symbol and the bits after it, then for
// matches a distance symbol and for old distances a repeat-length symbol, each followed by its
// own extra bits.
struct TokenCodes {
  enum Second : std::uint8_t { kNone, kDistance, kRepeat };

  int main = 0;
  std::uint32_t mainExtra = 0;
  int mainExtraBits = 0;
  Second second = kNone;
  int secondSymbol = 0;
  std::uint32_t secondExtra = 0;
  int secondExtraBits = 0;
};

// literal is the byte a literal token stands for.
TokenCodes CodesOf(const LzToken& token, std::uint8_t literal);
