#pragma once

#include <cstdint>
#include <cstring>
#include <memory>

#include "archive/packed_input.h"

// A read position in packed data, most significant bit first. The next bits sit at the top of a
// 64-bit word, so a peek is a shift; Load tops the word up with one unaligned 8-byte read. The
// decoder's loops copy a cursor into locals, where the compiler keeps it in registers.
struct BitCursor {
  const std::uint8_t* next = nullptr;  // first byte not yet loaded into word
  std::uint64_t word = 0;              // the next bits, first at bit 63
  int count = 0;                       // bits of word that are loaded (at least 56 after Load)

  // Reads the 8 bytes at next. Every bit of word below count is a true bit of the stream (or 0),
  // so OR-ing bytes over them again changes nothing.
  void Load() {
    std::uint64_t bytes;
    std::memcpy(&bytes, next, sizeof bytes);
    word |= __builtin_bswap64(bytes) >> count;
    next += (63 - count) >> 3;
    count |= 56;
  }
  // The next 16 bits.
  std::uint32_t Peek() const { return static_cast<std::uint32_t>(word >> 48); }
  void Skip(int bits) {
    word <<= bits;
    count -= bits;
  }
  // The next bits as a number, 0 to 16 of them (0 gives 0).
  std::uint32_t Bits(int bits) {
    const auto value = static_cast<std::uint32_t>((word >> 32) >> (32 - bits));
    Skip(bits);
    return value;
  }
};

// The decoder's packed input: the entry's packed bytes read in blocks into a buffer that a
// BitCursor walks. Past the end of the data the buffer holds zeros, so a cursor may load a few
// bytes beyond it; Exhausted says when every real bit has been consumed.
class BitInput {
 public:
  BitInput(PackedInput& input, std::uint32_t packedSize);

  void FirstFill();
  // Reads on when the cursor has come within a load of the buffered data's end.
  void Refill() {
    if (cursor_.next > fastEnd_ && !dry_) ReadMore();
  }

  BitCursor& cursor() { return cursor_; }
  // The last position from which a cursor may Load twice and consume 56 bits without a Refill
  // or an Exhausted check.
  const std::uint8_t* fastEnd() const { return fastEnd_; }
  // True once the packed data has ended and the cursor has consumed all of it.
  bool Exhausted() const { return dry_ && (cursor_.next - validEnd_) * 8 - cursor_.count >= 0; }
  // The input gave fewer than packedSize bytes (a file cut short).
  bool cutShort() const { return cutShort_; }

 private:
  static constexpr int kBlock = 1 << 16;
  // Zeros after the data, for loads past its end: a cursor that was not exhausted at the start
  // of a step or of a table set's header stands at most 25 bytes beyond it and reads 8 more.
  static constexpr int kPadding = 64;

  void ReadMore();

  PackedInput& input_;
  std::uint32_t packedLeft_;
  // kBlock, or the whole packed data when that is less: a small entry needs no more, and
  // its buffer costs nothing to set up.
  std::uint32_t capacity_;
  std::unique_ptr<std::uint8_t[]> buffer_;
  BitCursor cursor_;
  std::uint8_t* validEnd_;
  const std::uint8_t* fastEnd_;
  bool dry_ = false;
  bool cutShort_ = false;
};
