#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "archive/packed_input.h"

// The decoder's packed input: an 8 KiB buffer refilled in blocks of 8160 bytes with the last
// 32 carried over, read most significant bit first.
class BitInput {
 public:
  static constexpr int kSize = 8192;
  static constexpr int kCarry = 32;

  BitInput(PackedInput& input, std::uint32_t packedSize) : input_(input), packedLeft_(packedSize) {}

  void FirstFill();
  void Refill();

  // The next 16 bits, from one big-endian word load.
  std::uint32_t Peek() const {
    std::uint32_t word;
    std::memcpy(&word, buffer_.data() + bytePosition_, sizeof word);
    return (__builtin_bswap32(word) >> (16 - bitPosition_)) & 0xFFFF;
  }
  void Skip(int bits) {
    bitPosition_ += bits;
    bytePosition_ += bitPosition_ >> 3;
    bitPosition_ &= 7;
  }
  std::uint32_t Bits(int count) {
    if (count == 0) return 0;
    const std::uint32_t value = Peek() >> (16 - count);
    Skip(count);
    return value;
  }

  int bytePosition() const { return bytePosition_; }
  // True once the packed data has run out and everything that arrived has been consumed.
  bool Exhausted() const { return dry_ && bytePosition_ > validEnd_; }

 private:
  int Read(std::uint8_t* destination, int count);

  PackedInput& input_;
  std::int64_t packedLeft_;
  // Peeks look up to three bytes past the read position, which the refill thresholds keep below
  // kSize; the padding makes that hold for damaged data too.
  std::array<std::uint8_t, kSize + 16> buffer_{};
  int bytePosition_ = 0;
  int bitPosition_ = 0;
  // Bytes of the buffer that hold packed data, and whether more can still arrive.
  int validEnd_ = 0;
  bool dry_ = false;
};
