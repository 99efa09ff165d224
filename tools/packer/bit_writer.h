#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

// Packed output, written most significant bit first as the decoder reads it.
class BitWriter {
 public:
  // Appends the low count bits of value (count 0..32; value must fit).
  void Put(std::uint32_t value, int count) {
    // Fewer than 32 bits wait, so that the count more still fit in 64; whole words go out.
    pending_ = (pending_ << count) | value;
    pendingBits_ += count;
    if (pendingBits_ >= 32) {
      pendingBits_ -= 32;
      if (used_ + 4 > bytes_.size()) bytes_.resize(std::max<std::size_t>(256, 2 * bytes_.size()));
      const std::uint32_t word =
          __builtin_bswap32(static_cast<std::uint32_t>(pending_ >> pendingBits_));
      std::memcpy(bytes_.data() + used_, &word, 4);
      used_ += 4;
    }
  }

  std::size_t bitCount() const { return used_ * 8 + static_cast<std::size_t>(pendingBits_); }

  // The bytes written, the last one padded with zero bits.
  std::vector<std::uint8_t> Finish() {
    if (pendingBits_ % 8 != 0) Put(0, 8 - pendingBits_ % 8);
    bytes_.resize(used_);
    for (; pendingBits_ > 0; pendingBits_ -= 8) {
      bytes_.push_back(static_cast<std::uint8_t>(pending_ >> (pendingBits_ - 8)));
    }
    used_ = 0;
    return std::move(bytes_);
  }

 private:
  std::vector<std::uint8_t> bytes_;  // the first used_ are written
  std::size_t used_ = 0;
  std::uint64_t pending_ = 0;
  int pendingBits_ = 0;
};
