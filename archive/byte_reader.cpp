/*
 * Copies bytes out of a file in memory, moving position only once the bounds check has passed.
 */
#include "archive/byte_reader.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "archive/load_failure.h"

void ByteReader::Read(void* destination, std::int32_t count) {
  // Summed in 64 bits, since position + count could overflow 32: 2147483647 + 1 is compared as
  // 2147483648, not as a negative number.
  const auto end = static_cast<std::int64_t>(position) + count;
  if (count < 0 || end > static_cast<std::int64_t>(buffer.size())) {
    throw LoadFailure("Damaged data");
  }
  if (count > 0)
    std::memcpy(destination, buffer.data() + position, static_cast<std::size_t>(count));
  position = static_cast<std::int32_t>(end);
}

std::int32_t ByteReader::Remaining() const {
  // Buffers above 2 GiB lie outside what the archive supports; report what fits.
  const auto left = static_cast<std::int64_t>(buffer.size()) - position;
  return static_cast<std::int32_t>(
      std::min<std::int64_t>(left, std::numeric_limits<std::int32_t>::max()));
}
