#pragma once

#include <cstdint>

// Where the decompressor takes its packed bytes from: the archive, or memory in tests and fuzzing.
class PackedInput {
 public:
  virtual ~PackedInput() = default;
  // Reads up to count bytes; fewer only when the data ends (or cannot be read) there.
  virtual std::uint32_t Read(std::uint8_t* destination, std::uint32_t count) = 0;
};
