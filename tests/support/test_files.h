#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/common/archive_writer.h"

// A stored archive entry of these bytes, with their CRC-32.
FileBlock StoredFile(const std::string& name, const std::vector<std::uint8_t>& bytes);
FileBlock StoredFile(const std::string& name, std::string_view text);
// count copies of piece, one after the other: with PackedFile, a few hundred KB that unpack to
// tens of MB.
std::vector<std::uint8_t> Repeated(const std::vector<std::uint8_t>& piece, int count);
std::vector<std::uint8_t> Text(std::string_view text);

// The same entry packed with the 2.0 method at the fastest level.
FileBlock PackedFile(const std::string& name, const std::vector<std::uint8_t>& bytes);

// A 24-bit BMP file whose pixel (x, y), top row first, has the colour 0xRRGGBB.
std::vector<std::uint8_t> Bmp24(int width, int height,
                                const std::function<std::uint32_t(int, int)>& color);
