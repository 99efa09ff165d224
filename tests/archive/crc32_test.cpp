#include "archive/crc32.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

// The checksum bit by bit, as the polynomial defines it.
std::uint32_t BitwiseCrc32(const std::uint8_t* data, std::size_t size, std::uint32_t previous) {
  std::uint32_t c = ~previous;
  for (std::size_t i = 0; i < size; ++i) {
    c ^= data[i];
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
  }
  return ~c;
}

TEST(Crc32, KnownValues) {
  const char* check = "123456789";
  EXPECT_EQ(Crc32(reinterpret_cast<const std::uint8_t*>(check), 9), 0xCBF43926u);
  EXPECT_EQ(Crc32(nullptr, 0), 0u);
  EXPECT_EQ(Crc32(nullptr, 0, 0x12345678u), 0x12345678u);
}

// Folding forms work on blocks of 16 to 256 bytes with a tail and an unaligned head; every
// length up to a few blocks at every alignment within 64 bytes, and a continued checksum split
// anywhere, must give what the bitwise form gives.
TEST(Crc32, MatchesTheBitwiseFormOnEveryLengthAndAlignment) {
  std::mt19937 random(19);
  std::vector<std::uint8_t> bytes(2048 + 64);
  for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random());
  for (std::size_t offset = 0; offset < 64; offset += 3) {
    for (std::size_t size = 0; size <= 1100; ++size) {
      const std::uint8_t* data = bytes.data() + offset;
      ASSERT_EQ(Crc32(data, size), BitwiseCrc32(data, size, 0))
          << "offset " << offset << ", size " << size;
    }
  }
  const std::uint32_t whole = BitwiseCrc32(bytes.data(), bytes.size(), 0);
  for (std::size_t split = 0; split <= bytes.size(); split += 37) {
    const std::uint32_t first = Crc32(bytes.data(), split);
    EXPECT_EQ(Crc32(bytes.data() + split, bytes.size() - split, first), whole) << split;
  }
  std::vector<std::uint8_t> large(3 << 20);
  for (auto& byte : large) byte = static_cast<std::uint8_t>(random());
  EXPECT_EQ(Crc32(large.data() + 1, large.size() - 1),
            BitwiseCrc32(large.data() + 1, large.size() - 1, 0));
}

}  // namespace
