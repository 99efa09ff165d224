/*
 * Builds the binary bytes of a script by appending to growing buffers. A caller fills a
 * ParamWriter and passes its bytes to ScriptWriter::Record, which puts out the length, the type
 * byte, the start time and then the parameters.
 */
#include "tools/script_text/script_writer.h"

#include <bit>
#include <stdexcept>

#include "base/limits.h"
#include "script/script_format.h"

namespace sf = script_format;

void Append32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  // Lowest byte first on any machine: 0x12345678 comes out as 78 56 34 12.
  for (int shift = 0; shift < 32; shift += 8)
    out.push_back(static_cast<std::uint8_t>(value >> shift));
}

ParamWriter& ParamWriter::Text(std::string_view bytes) {
  if (bytes.size() > limits::kLongestText) {
    throw std::length_error("a text parameter holds at most 253 bytes, not " +
                            std::to_string(bytes.size()));
  }
  // The length byte stands where a number has its tag. The size check must come first, as the cast
  // would turn 256 into 0.
  bytes_.push_back(static_cast<std::uint8_t>(bytes.size()));
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return *this;
}

ParamWriter& ParamWriter::Integer(std::int32_t value) {
  bytes_.push_back(sf::kIntegerTag);
  Append32(bytes_, static_cast<std::uint32_t>(value));
  return *this;
}

ParamWriter& ParamWriter::Real(float value) {
  bytes_.push_back(sf::kRealTag);
  Append32(bytes_, std::bit_cast<std::uint32_t>(value));
  return *this;
}

void ScriptWriter::Record(std::uint8_t typeByte, std::int32_t start,
                          std::span<const std::uint8_t> params) {
  Append32(bytes_, static_cast<std::uint32_t>(sf::kHeaderSize + params.size()));
  bytes_.push_back(typeByte);
  Append32(bytes_, static_cast<std::uint32_t>(start));
  bytes_.insert(bytes_.end(), params.begin(), params.end());
}

void ScriptWriter::Verbatim(std::span<const std::uint8_t> bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
}
