#pragma once

#include <cstdint>

// Where the decompressor takes its packed bytes from: the archive, or memory in tests and fuzzing.
class PackedInput {
 public:
  virtual ~PackedInput() = default;
  // Reads exactly count bytes; false when fewer were available (the destination is then
  // unspecified).
  virtual bool ReadBytes(std::uint8_t* destination, std::uint32_t count) = 0;
};
