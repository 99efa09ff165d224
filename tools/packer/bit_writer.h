#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

// Packed output, written most significant bit first as the decoder reads it.
class BitWriter {
 public:
  // A stretch of writing with room made for it beforehand, for the loops that write a block's
  // symbols: its state is a value of the caller's, which the compiler may keep in registers,
  // where the writer's own state would go through memory at every call, since the bytes it
  // stores might be any object.
  class Run {
   public:
    // Appends the low count bits of value (count 0..32; value must fit).
    void Put(std::uint32_t value, int count) {
      // Fewer than 32 bits wait, so that the count more still fit in 64; whole words go out.
      pending_ = (pending_ << count) | value;
      pendingBits_ += count;
      if (pendingBits_ >= 32) {
        pendingBits_ -= 32;
        const std::uint32_t word =
            __builtin_bswap32(static_cast<std::uint32_t>(pending_ >> pendingBits_));
        std::memcpy(next_, &word, 4);
        next_ += 4;
      }
    }

   private:
    friend class BitWriter;
    Run(std::uint8_t* next, std::uint64_t pending, int pendingBits)
        : next_(next), pending_(pending), pendingBits_(pendingBits) {}

    std::uint8_t* next_;
    std::uint64_t pending_;
    int pendingBits_;
  };

  // A run of at most maxBits bits, to be handed back to End before the writer is used again.
  Run Begin(std::size_t maxBits) {
    const std::size_t room = used_ + maxBits / 8 + 8;
    if (room > capacity_) Grow(room);
    return Run(bytes_.get() + used_, pending_, pendingBits_);
  }
  void End(const Run& run) {
    used_ = static_cast<std::size_t>(run.next_ - bytes_.get());
    pending_ = run.pending_;
    pendingBits_ = run.pendingBits_;
  }

  void Put(std::uint32_t value, int count) {
    Run run = Begin(32);
    run.Put(value, count);
    End(run);
  }

  std::size_t bitCount() const { return used_ * 8 + static_cast<std::size_t>(pendingBits_); }

  // The bytes written, the last one padded with zero bits.
  std::vector<std::uint8_t> Finish() {
    if (pendingBits_ % 8 != 0) Put(0, 8 - pendingBits_ % 8);
    std::vector<std::uint8_t> bytes(bytes_.get(), bytes_.get() + used_);
    for (; pendingBits_ > 0; pendingBits_ -= 8) {
      bytes.push_back(static_cast<std::uint8_t>(pending_ >> (pendingBits_ - 8)));
    }
    used_ = 0;
    return bytes;
  }

 private:
  // Room that is not filled in: a run asks for the most its block could take, far more than
  // it most often does, and pages never written are never touched.
  void Grow(std::size_t room) {
    const std::size_t capacity = std::max({std::size_t{256}, 2 * capacity_, room});
    std::unique_ptr<std::uint8_t[]> bytes(new std::uint8_t[capacity]);
    if (used_ != 0) std::memcpy(bytes.get(), bytes_.get(), used_);
    bytes_ = std::move(bytes);
    capacity_ = capacity;
  }

  std::unique_ptr<std::uint8_t[]> bytes_;  // the first used_ are written
  std::size_t capacity_ = 0;
  std::size_t used_ = 0;
  std::uint64_t pending_ = 0;
  int pendingBits_ = 0;
};
