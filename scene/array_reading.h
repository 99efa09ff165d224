#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

#include "archive/byte_reader.h"
#include "archive/load_failure.h"
#include "base/assertion.h"

// Reads count records of T in one read. The count is checked against the bytes left before
// anything is sized to it, so a damaged count never allocates; a negative count has no meaning
// in a file and fails the same way, with "Damaged data".
template <typename T>
std::vector<T> ReadArray(ByteReader& reader, std::int32_t count) {
  static_assert(std::is_trivially_copyable_v<T>);
  const std::int64_t bytes =
      static_cast<std::int64_t>(count) * static_cast<std::int64_t>(sizeof(T));
  if (count < 0 || bytes > reader.Remaining()) throw LoadFailure("Damaged data");
  DEMO_ASSERT(bytes <= INT32_MAX);
  std::vector<T> records(static_cast<std::size_t>(count));
  if (count > 0) reader.Read(records.data(), static_cast<std::int32_t>(bytes));
  return records;
}
