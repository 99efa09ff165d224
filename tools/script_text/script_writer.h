#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

// The parameter area of one record: each value behind its tag.
class ParamWriter {
 public:
  // At most 253 bytes; longer texts cannot be stored (std::length_error).
  ParamWriter& Text(std::string_view bytes);
  ParamWriter& Integer(std::int32_t value);
  ParamWriter& Real(float value);

  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

// Lays out "demo.script": each record behind its length.
class ScriptWriter {
 public:
  void Record(std::uint8_t typeByte, std::int32_t start, std::span<const std::uint8_t> params);
  // Bytes as they are, for records the format cannot express otherwise (short or cut off).
  void Verbatim(std::span<const std::uint8_t> bytes);

  const std::vector<std::uint8_t>& bytes() const { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
};

// Appends a 32-bit value little-endian.
void Append32(std::vector<std::uint8_t>& out, std::uint32_t value);
