// Decodes arbitrary bytes as packed data, into memory and streamed, and requires both to give
// the same bytes. The first four bytes give the unpacked size (up to 9 MiB, past the window's
// size and the streaming buffer's), the rest is the packed stream.
#include <cstdint>
#include <cstring>
#include <vector>

#include "archive/memory_input.h"
#include "archive/unpack.h"

namespace {

class CollectingSink : public ByteSink {
 public:
  void Write(const std::uint8_t* bytes, std::size_t count) override {
    bytes_.insert(bytes_.end(), bytes, bytes + count);
  }
  std::vector<std::uint8_t> bytes_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  std::uint32_t unpackedSize;
  std::memcpy(&unpackedSize, data, 4);
  unpackedSize %= (9u << 20) + 1;
  const auto packedSize = static_cast<std::uint32_t>(size - 4);
  std::vector<std::uint8_t> out(UnpackLimit(packedSize, unpackedSize));
  MemoryInput input({data + 4, size - 4});
  out.resize(UnpackEntry(input, out.data(), packedSize, unpackedSize));
  MemoryInput again({data + 4, size - 4});
  CollectingSink streamed;
  UnpackEntry(again, streamed, packedSize, unpackedSize);
  if (streamed.bytes_ != out) __builtin_trap();
  return 0;
}
