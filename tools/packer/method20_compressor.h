#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "tools/packer/compression_statistics.h"

// Compresses one entry with the RAR 2.0 method, for the decoder of archive/unpack.h.
//
// Level 1 parses greedily with short hash chains; levels 2 to 4 defer a match by one byte when
// the next one saves more and search deeper chains; level 5 finds the cheapest parse under the
// prices of each block's own statistics, keeping a few paths with different copy histories at
// every position, cuts blocks where the statistics of that parse change enough to pay for
// another table set, parses again under the new blocks' prices, and keeps the default level's
// output where that is smaller. Every level
// prices each piece of 32 KiB in both modes and codes it in the audio mode, with the channel
// count that suits it best, only where that saves a sixteenth of a bit a byte: levels 4 and 5
// judge on the whole piece, levels 1 to 3 on slices of it.
class Method20Compressor {
 public:
  static constexpr int kMinLevel = 1;
  static constexpr int kMaxLevel = 5;
  static constexpr int kDefaultLevel = 3;

  // Told the share of the entry done so far, from 0 to 1.
  using Progress = std::function<void(double)>;

  explicit Method20Compressor(int level);

  // Entries of 2 GiB or more are refused (std::length_error); an empty entry gives no bytes,
  // and is best stored.
  std::vector<std::uint8_t> Compress(std::span<const std::uint8_t> data,
                                     CompressionStatistics* statistics = nullptr,
                                     const Progress& progress = {}) const;

 private:
  int level_;
};
