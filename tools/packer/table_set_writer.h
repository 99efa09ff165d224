#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "archive/method20_tables.h"
#include "tools/packer/bit_writer.h"

// Writes the code lengths of a block's tables, each set in whichever coding is shorter: plain,
// or as differences modulo 16 from the previous set (header bit 0x4000). Runs of zeros and of
// repeated lengths use the bit-length codes 16..18; the bit-length code itself is fitted to the
// set. Differences are only sent against a previous set at least as large as the new one, so
// the decoder never needs lengths past the end of the set it read last.
class TableSetWriter {
 public:
  struct Header {
    bool audio = false;
    int channels = 1;  // audio only: 1..4
  };

  // The bits the set would take now, in its cheaper coding.
  std::size_t Cost(Header header, std::span<const std::uint8_t> lengths) const;
  // A quick price of sets that differ little from lengths: in the coding and under the bit-length
  // code that Cost chose for lengths, which sending the set could only better.
  std::function<std::size_t(std::span<const std::uint8_t>)> NearbyPricer(
      Header header, std::span<const std::uint8_t> lengths) const;
  // Tries, table by table, lengths chosen anew for the fewest bits of symbols and runs under the
  // bit-length code Cost chose for lengths, and keeps each that makes symbols and set cheaper
  // together. tables: the counts of each table, laid out one after another as lengths are.
  // Returns whether any was kept.
  bool RefitForRuns(Header header, std::span<const std::span<const std::uint32_t>> tables,
                    std::vector<std::uint8_t>& lengths) const;
  // Writes the set and remembers its lengths for the next one. Returns true when it was sent as
  // differences.
  bool Write(BitWriter& out, Header header, std::span<const std::uint8_t> lengths);
  // The lengths of the set written last; empty before the first.
  std::span<const std::uint8_t> previous() const {
    return std::span(previous_).first(previousSize_);
  }

 private:
  struct Plan;
  Plan Best(Header header, std::span<const std::uint8_t> lengths) const;

  std::array<std::uint8_t, method20::kAllLengths> previous_{};
  std::size_t previousSize_ = 0;  // 0 before the first set: nothing to differ from
};
