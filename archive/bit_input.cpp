/*
 * Feeds a bit cursor from one buffer: each refill slides the unread bytes to the front, reads more
 * packed data in behind them and zeroes the padding after it.
 */
#include "archive/bit_input.h"

#include <algorithm>
#include <cstring>

BitInput::BitInput(PackedInput& input, std::uint32_t packedSize)
    : input_(input),
      packedLeft_(packedSize),
      capacity_(std::min<std::uint32_t>(kBlock, packedSize)),
      buffer_(new std::uint8_t[capacity_ + kPadding]),
      validEnd_(buffer_.get()),
      fastEnd_(buffer_.get() - 1) {
  std::memset(validEnd_, 0, kPadding);
  cursor_.next = buffer_.get();
}

void BitInput::FirstFill() {
  cursor_ = BitCursor{.next = buffer_.get()};
  validEnd_ = buffer_.get();
  ReadMore();
}

void BitInput::ReadMore() {
  // Bytes from the cursor on have not been consumed; they go to the front.
  std::uint8_t* const start = buffer_.get();
  const auto kept =
      static_cast<std::uint32_t>(std::max<std::ptrdiff_t>(validEnd_ - cursor_.next, 0));
  std::memmove(start, cursor_.next, kept);
  cursor_.next = start;
  const std::uint32_t wanted = std::min<std::uint32_t>(capacity_ - kept, packedLeft_);
  const std::uint32_t arrived = wanted == 0 ? 0 : input_.Read(start + kept, wanted);
  packedLeft_ -= arrived;
  if (arrived < wanted) cutShort_ = true;
  // A short read counts as the end too, so Refill does not ask the input again.
  dry_ = packedLeft_ == 0 || arrived < wanted;
  validEnd_ = start + kept + arrived;
  std::memset(validEnd_, 0, kPadding);
  // A Load reads 8 bytes and advances at most 7, so two from here touch at most 15 bytes, all
  // before validEnd_.
  fastEnd_ = validEnd_ - 16;
}
