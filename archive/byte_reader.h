#pragma once

#include <cstdint>

#include "archive/byte_buffer.h"

// Bounds-checked sequential reader over a file in memory. A read past the end throws
// LoadFailure("Damaged data") and leaves the reader exactly as it was.
struct ByteReader {
  ByteBuffer buffer;
  // Public on purpose: loaders may step back to re-read bytes.
  std::int32_t position = 0;

  void Read(void* destination, std::int32_t count);
  std::int32_t Remaining() const;

  // Reads one trivially copyable record as it lies in the file (little-endian host).
  template <typename T>
  T ReadValue() {
    T value;
    Read(&value, sizeof value);
    return value;
  }
};
