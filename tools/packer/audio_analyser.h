#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "tools/packer/lz_token.h"

// A stretch of the input coded in one mode.
struct ModeRegion {
  std::uint32_t begin = 0;
  std::uint32_t end = 0;
  int channels = 0;  // 0: normal mode, else audio mode with that many channels
};

// Chooses where the audio mode pays, piece by piece, and joins neighbouring pieces of the same
// choice into regions.
class AudioAnalyser {
 public:
  static constexpr std::uint32_t kPieceBytes = 32768;

  // Against the bits of a normal-mode parse under codes fitted to it as a whole, with every
  // channel count tried on every piece.
  static std::vector<ModeRegion> Regions(std::span<const std::uint8_t> data,
                                         std::span<const LzToken> tokens);
  // For the fast levels: the best channel count for a piece judged on four slices of 768
  // bytes from across it, and the bits the whole piece would take so.
  struct Choice {
    int channels = 0;
    std::uint64_t bits = ~std::uint64_t{0};
  };
  static Choice Sampled(std::span<const std::uint8_t> piece);

  // Adds a piece to the regions, joining it to the last one when the choice is the same.
  static void Append(std::vector<ModeRegion>& regions, const ModeRegion& piece);
};
