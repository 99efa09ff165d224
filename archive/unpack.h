#pragma once

#include <cstddef>
#include <cstdint>

#include "archive/packed_input.h"

// Receives an entry's bytes in order as they are decoded.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual void Write(const std::uint8_t* bytes, std::size_t count) = 0;
};

// The most bytes that decoding an entry can yield: its unpackedSize (none when that is 0 or
// above 2 GiB, where the format's signed count of bytes still due starts out negative), and
// never more than its packedSize bytes can produce. A buffer of this size holds any result.
std::uint32_t UnpackLimit(std::uint32_t packedSize, std::uint32_t unpackedSize);

// How the decoder copies matches: the fastest way this processor has, or in plain pieces of 8
// and 16 bytes, which every processor runs well (for tests of both).
enum class MatchCopies { kFastest, kPieces };

// Decompresses one entry packed with the RAR 2.0 method, reading packedSize bytes from input
// and writing at most UnpackLimit(packedSize, unpackedSize) bytes to destination, which must
// hold that many. Returns how many it wrote: all of them, unless the packed data ran out
// first; decoding stops once every packed bit is consumed, and what the last symbol made of
// the zeros that stand in past the end is kept. Malformed data gives unspecified bytes but
// never reads or writes outside the decoder's buffers or the destination's bytes.
std::uint32_t UnpackEntry(PackedInput& input, std::uint8_t* destination, std::uint32_t packedSize,
                          std::uint32_t unpackedSize, MatchCopies copies = MatchCopies::kFastest);

// The same decoding with the output handed to sink as it is decoded, through a window of a few
// MiB whatever the entry's size. Returns how many bytes the sink received.
std::uint32_t UnpackEntry(PackedInput& input, ByteSink& sink, std::uint32_t packedSize,
                          std::uint32_t unpackedSize, MatchCopies copies = MatchCopies::kFastest);
