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
  // Against the bits of a normal-mode parse under codes fitted to it as a whole, with every
  // channel count tried on every piece.
  static std::vector<ModeRegion> Regions(std::span<const std::uint8_t> data,
                                         std::span<const LzToken> tokens);
  // Before any parse, for the fast levels: pieces whose bytes alone take more than 5 bits each
  // are tried on a sample, and go to the audio mode when it saves a tenth.
  static std::vector<ModeRegion> QuickRegions(std::span<const std::uint8_t> data);
};
