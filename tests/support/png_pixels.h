#pragma once

#include <cstdint>
#include <string>

// The colour 0xRRGGBB of a pixel of a PNG picture, top row first; 0xDEADBEEF (and a test
// failure) when the picture cannot be read.
std::uint32_t PngPixel(const std::string& path, int x, int y);
