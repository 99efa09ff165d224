#include "archive/bit_input.h"

#include <algorithm>
#include <cstring>

int BitInput::Read(std::uint8_t* destination, int count) {
  const int wanted = static_cast<int>(std::min<std::int64_t>(count, packedLeft_));
  if (wanted <= 0) {
    dry_ = true;
    return 0;
  }
  if (!input_.ReadBytes(destination, static_cast<std::uint32_t>(wanted))) {
    dry_ = true;
    return -1;
  }
  packedLeft_ -= wanted;
  if (packedLeft_ == 0) dry_ = true;
  return wanted;
}

void BitInput::FirstFill() {
  validEnd_ = std::max(Read(buffer_.data(), kSize), 0);
  bytePosition_ = 0;
  bitPosition_ = 0;
}

void BitInput::Refill() {
  std::memmove(buffer_.data(), buffer_.data() + kSize - kCarry, kCarry);
  bytePosition_ %= kCarry;
  const int arrived = Read(buffer_.data() + kCarry, kSize - kCarry);
  validEnd_ = arrived > 0 ? kCarry + arrived : std::max(validEnd_ - (kSize - kCarry), 0);
}
