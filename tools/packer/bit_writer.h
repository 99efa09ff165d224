#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Packed output, written most significant bit first as the decoder reads it.
class BitWriter {
 public:
  // Appends the low count bits of value (count 0..32; value must fit).
  void Put(std::uint32_t value, int count) {
    pending_ = (pending_ << count) | value;
    pendingBits_ += count;
    while (pendingBits_ >= 8) {
      pendingBits_ -= 8;
      bytes_.push_back(static_cast<std::uint8_t>(pending_ >> pendingBits_));
    }
  }

  std::size_t bitCount() const {
    return bytes_.size() * 8 + static_cast<std::size_t>(pendingBits_);
  }

  // The bytes written, the last one padded with zero bits.
  std::vector<std::uint8_t> Finish() {
    if (pendingBits_ > 0) Put(0, 8 - pendingBits_);
    return std::move(bytes_);
  }

 private:
  std::vector<std::uint8_t> bytes_;
  std::uint64_t pending_ = 0;
  int pendingBits_ = 0;
};
