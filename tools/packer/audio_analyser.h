#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "tools/packer/lz_statistics.h"
#include "tools/packer/lz_token.h"

// A stretch of the input coded in one mode.
struct ModeRegion {
  std::uint32_t begin = 0;
  std::uint32_t end = 0;
  int channels = 0;  // 0: normal mode, else audio mode with that many channels
};

// Chooses where the audio mode pays: for each piece of the input, the bits of its tokens
// under codes fitted to the whole parse against the bits of the same bytes as audio deltas with
// 1 to 4 channels. Neighbouring pieces of the same choice form one region.
class AudioAnalyser {
 public:
  struct Settings {
    // Pieces whose tokens take fewer bits per byte than this are left to the normal mode.
    double minimumBitsPerByte;
    // Try every channel count on the whole piece, or pick one on a sample first.
    bool thorough;
  };

  explicit AudioAnalyser(const Settings& settings) : settings_(settings) {}

  std::vector<ModeRegion> Regions(std::span<const std::uint8_t> data,
                                  std::span<const LzToken> tokens) const;

 private:
  int Channels(std::span<const std::uint8_t> piece, std::uint64_t normalBits) const;

  Settings settings_;
};
