#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "tools/packer/bit_writer.h"

// Optimal prefix code lengths for symbol frequencies, no code longer than maxLength. Unused
// symbols get length 0; a single used symbol gets length 1, so that it still has a code.
std::vector<std::uint8_t> BuildCodeLengths(std::span<const std::uint32_t> frequencies,
                                           int maxLength);

// The bits of symbols with these frequencies under a fitted code, and an estimate of what
// sending the code's lengths takes: about 4 bits per used symbol and a run code for each
// stretch of unused ones.
struct CodedBits {
  std::uint64_t symbols = 0;
  std::uint64_t table = 0;
  std::uint64_t total() const { return symbols + table; }
};
CodedBits EstimateCodedBits(std::span<const std::uint32_t> frequencies);

// The bits of the symbols counted in tables under lengths, both laid out one table after
// another, as a table set sends them.
std::uint64_t SymbolBits(std::span<const std::span<const std::uint32_t>> tables,
                         std::span<const std::uint8_t> lengths);

// A canonical prefix code: codes are handed out in order of length, then of symbol, which is
// how the decoder lays out its tables.
class PrefixCode {
 public:
  PrefixCode() = default;
  explicit PrefixCode(std::span<const std::uint8_t> lengths);

  // Into a BitWriter or a run of one.
  template <typename Out>
  void Write(Out& out, int symbol) const {
    out.Put(codes_[symbol], lengths_[symbol]);
  }

 private:
  std::vector<std::uint8_t> lengths_;
  std::vector<std::uint16_t> codes_;
};
