#pragma once

#include <cstddef>
#include <cstdint>

// CRC-32 as zlib computes it (reflected polynomial 0xEDB88320), continued from a previous value.
std::uint32_t Crc32(const std::uint8_t* data, std::size_t size, std::uint32_t previous = 0);
