#pragma once

#include <cstdint>

#include "archive/packed_input.h"

// Decompresses one entry packed with the RAR 2.0 method, reading packedSize bytes from input
// and writing at most unpackedSize bytes to destination. Malformed data gives unspecified bytes
// but never reads or writes outside the decoder's buffers or the destination's unpackedSize
// bytes. When the packed data runs out before the entry is complete, decoding stops there and
// the rest of the destination keeps what it held.
void UnpackEntry(PackedInput& input, std::uint8_t* destination, std::uint32_t packedSize,
                 std::uint32_t unpackedSize);
