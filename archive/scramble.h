#pragma once

#include <bit>
#include <cstdint>

// The byte scrambling of demo.dat: every byte after the marker block is rotated left by
// kRotation bits and then xor-ed with kMask when read. The packer applies the exact inverse.
namespace scramble {

inline constexpr int kRotation = 3;
inline constexpr std::uint8_t kMask = 0xA7;

constexpr std::uint8_t Descramble(std::uint8_t stored) {
  return static_cast<std::uint8_t>(std::rotl(stored, kRotation) ^ kMask);
}

constexpr std::uint8_t Scramble(std::uint8_t plain) {
  return std::rotr(static_cast<std::uint8_t>(plain ^ kMask), kRotation);
}

static_assert(Descramble(Scramble(0x00)) == 0x00 && Descramble(Scramble(0x5C)) == 0x5C);

}  // namespace scramble
