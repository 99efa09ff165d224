// Decodes arbitrary bytes as packed data. The first four bytes give the unpacked size (up to
// 2 MiB, past the window's size), the rest is the packed stream.
#include <cstdint>
#include <cstring>
#include <vector>

#include "archive/memory_input.h"
#include "archive/unpack.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  std::uint32_t unpackedSize;
  std::memcpy(&unpackedSize, data, 4);
  unpackedSize %= (2u << 20) + 1;
  std::vector<std::uint8_t> out(unpackedSize);
  MemoryInput input({data + 4, size - 4});
  UnpackEntry(input, out.data(), static_cast<std::uint32_t>(size - 4), unpackedSize);
  return 0;
}
