/*
 * Computes a CRC-32 from eight lookup tables built at compile time. Crc32 folds in eight bytes per
 * round, then the last 0 to 7 singly.
 */
#include "archive/crc32.h"

#include <array>

namespace {

// Slicing-by-8 tables: the packer hashes every input byte and extraction every output byte, so
// this sits on both hot paths.
constexpr std::array<std::array<std::uint32_t, 256>, 8> MakeTables() {
  std::array<std::array<std::uint32_t, 256>, 8> tables{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    tables[0][i] = c;
  }
  for (std::uint32_t i = 0; i < 256; ++i) {
    for (int t = 1; t < 8; ++t) {
      // Entry i of table t is byte i's effect after t further zero bytes, so each table is the one
      // before it advanced by one zero byte.
      tables[t][i] = (tables[t - 1][i] >> 8) ^ tables[0][tables[t - 1][i] & 0xFF];
    }
  }
  return tables;
}

constexpr auto kTables = MakeTables();

}  // namespace

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size, std::uint32_t previous) {
  // Undoes the inversion made on return, so a result passed back as previous continues the same
  // checksum; 0 starts with all bits set.
  std::uint32_t c = ~previous;
  const auto word = [](const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
  };
  while (size >= 8) {
    c ^= word(data);
    const std::uint32_t high = word(data + 4);
    // The group's first byte has seven more behind it and takes table 7; the last has none and
    // takes table 0.
    c = kTables[7][c & 0xFF] ^ kTables[6][(c >> 8) & 0xFF] ^ kTables[5][(c >> 16) & 0xFF] ^
        kTables[4][c >> 24] ^ kTables[3][high & 0xFF] ^ kTables[2][(high >> 8) & 0xFF] ^
        kTables[1][(high >> 16) & 0xFF] ^ kTables[0][high >> 24];
    data += 8;
    size -= 8;
  }
  while (size-- > 0) c = kTables[0][(c ^ *data++) & 0xFF] ^ (c >> 8);
  return ~c;
}
