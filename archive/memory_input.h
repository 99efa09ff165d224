/*
 * Serves reads from a span it does not own, so the bytes must outlive this object.
 */
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>

#include "archive/packed_input.h"

// Packed bytes held in memory, for decoding without an archive file.
class MemoryInput : public PackedInput {
 public:
  explicit MemoryInput(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  std::uint32_t Read(std::uint8_t* destination, std::uint32_t count) override {
    // position_ never passes the size, so the subtraction cannot wrap. Of 10 bytes, reads of 8
    // yield 8, then 2, then 0.
    const std::size_t available = std::min<std::size_t>(count, bytes_.size() - position_);
    if (available > 0) std::memcpy(destination, bytes_.data() + position_, available);
    position_ += available;
    return static_cast<std::uint32_t>(available);
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t position_ = 0;
};
