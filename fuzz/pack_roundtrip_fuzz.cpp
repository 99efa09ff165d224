// The compressor on any input at any level: the decoder must give the input back exactly.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "archive/memory_input.h"
#include "archive/unpack.h"
#include "tools/packer/method20_compressor.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte picks the level; the rest is the entry.
  const int level = Method20Compressor::kMinLevel + data[0] % Method20Compressor::kMaxLevel;
  const std::span<const std::uint8_t> entry(data + 1, size - 1);
  const std::vector<std::uint8_t> packed = Method20Compressor(level).Compress(entry);
  MemoryInput input(packed);
  std::vector<std::uint8_t> unpacked(entry.size());
  UnpackEntry(input, unpacked.data(), static_cast<std::uint32_t>(packed.size()),
              static_cast<std::uint32_t>(entry.size()));
  if (!std::equal(unpacked.begin(), unpacked.end(), entry.begin())) std::abort();
  return 0;
}
