/*
 * Computes the checksum with one look-up per input byte in a table worked out at compile time.
 */
#include <array>

#include "archive/crc32.h"

// The byte-at-a-time table form, for builds without libdeflate (the browser's).
namespace {

constexpr std::array<std::uint32_t, 256> MakeTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t byte = 0; byte < 256; ++byte) {
    std::uint32_t value = byte;
    // Byte 0x80 shifts down to 1 in seven rounds, and the eighth leaves 0xEDB88320.
    for (int bit = 0; bit < 8; ++bit) value = (value >> 1) ^ (value & 1 ? 0xEDB88320u : 0);
    table[byte] = value;
  }
  return table;
}

constexpr std::array<std::uint32_t, 256> kTable = MakeTable();

}  // namespace

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size, std::uint32_t previous) {
  // Undoes the final inversion of the call before, so pieces chain; size 0 returns previous
  // unchanged.
  std::uint32_t crc = ~previous;
  for (std::size_t i = 0; i < size; ++i) crc = kTable[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}
