/*
 * Turns raw bytes into text for output, as a quoted JSON string or as hex digits.
 */
#include "tools/common/json.h"

#include <nlohmann/json.hpp>

std::string JsonText(std::string_view bytes) {
  return nlohmann::json(std::string(bytes))
      .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string HexText(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (const char c : bytes) {
    // A signed char would make a negative index; 0xC3 gives c3.
    const auto byte = static_cast<unsigned char>(c);
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0xF];
  }
  return out;
}
