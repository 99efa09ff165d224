#pragma once

#include <cstdint>
#include <vector>

// A whole file of the archive in memory: the bytes an entry really yields, which for a damaged
// entry may be fewer than its declared size (see Archive::Extract).
using ByteBuffer = std::vector<std::uint8_t>;
