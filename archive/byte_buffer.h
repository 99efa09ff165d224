#pragma once

#include <cstdint>
#include <vector>

// A whole file of the archive in memory. Growing it zero-fills, which the loaders rely on: a
// damaged entry still yields a buffer of its declared size.
using ByteBuffer = std::vector<std::uint8_t>;
