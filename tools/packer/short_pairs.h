#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "archive/method20_tables.h"

// The short matches both match finders offer: for each pair of bytes, the low byte of the last
// position it was entered at. That gives the distance to it modulo 256, which is the true one
// whenever the bytes there are the pair: had the pair's last occurrence been further back, an
// occurrence nearer than it would have taken its place.
class ShortPairs {
 public:
  ShortPairs() : last_(std::size_t{1} << 16, 0) {}

  // Enters the pair at position, which has a byte after it, and gives the distance back to the
  // same pair when it lies within the short distances, 0 when none does.
  std::uint32_t Enter(std::span<const std::uint8_t> data, std::uint32_t position) {
    const std::uint8_t* p = data.data() + position;
    const std::uint16_t pair = PairAt(p);
    std::uint32_t distance = static_cast<std::uint8_t>(position - last_[pair]);
    if (distance == 0) distance = method20::kMaxShortDistance;
    last_[pair] = static_cast<std::uint8_t>(position);
    return distance <= position && std::memcmp(p - distance, p, 2) == 0 ? distance : 0;
  }

  // The table itself, for the loops that enter a stretch of positions with its address kept in
  // a register (a byte store through a member would make the compiler reload every field).
  std::uint8_t* table() { return last_.data(); }
  static std::uint16_t PairAt(const std::uint8_t* p) {
    std::uint16_t pair;
    std::memcpy(&pair, p, 2);
    return pair;
  }

 private:
  std::vector<std::uint8_t> last_;
};
