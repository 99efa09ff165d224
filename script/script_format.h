#pragma once

#include <cstdint>
#include <cstring>
#include <span>

#include "base/limits.h"
#include "script/record_kinds.h"

// The layout of "demo.script": records one after the other, each a 32-bit body length and the
// body: the command type (a signed byte), the start time (signed 32-bit milliseconds), then the
// parameters, each a tag byte and its value. Little-endian throughout.
namespace script_format {

inline constexpr std::uint32_t kLengthSize = 4;
// Type byte and start time; a shorter body is no record.
inline constexpr std::uint32_t kHeaderSize = 5;
inline constexpr std::uint32_t kStartOffset = 1;

// Tag bytes: 0 to limits::kLongestText are the length of a text that follows.
inline constexpr std::uint8_t kRealTag = 254;
inline constexpr std::uint8_t kIntegerTag = 255;
inline constexpr std::uint32_t kValueSize = 4;

// A 32-bit value as it lies in the file.
template <typename T>
T Load(const std::uint8_t* bytes) {
  static_assert(sizeof(T) == 4);
  T value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

inline std::int32_t TypeOf(std::span<const std::uint8_t> body) {
  return static_cast<std::int8_t>(body[0]);
}
inline std::int32_t StartOf(std::span<const std::uint8_t> body) {
  return Load<std::int32_t>(body.data() + kStartOffset);
}
inline std::span<const std::uint8_t> ParamAreaOf(std::span<const std::uint8_t> body) {
  return body.subspan(kHeaderSize);
}
// Types from 0 to the highest of the record table are in range (0 has no command).
inline bool TypeInRange(std::int32_t type) { return type >= 0 && type < kCommandTypeCount; }

}  // namespace script_format
