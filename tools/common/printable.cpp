/*
 * Turns bytes into terminal text one at a time, so a UTF-8 letter comes out as several escapes.
 */
#include "tools/common/printable.h"

#include <cstdio>

std::string Printable(std::string_view bytes) {
  std::string out;
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7F) {
      out += c;
    } else {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02x", byte);
      out += escape;
    }
  }
  return out;
}
