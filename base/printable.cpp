#include "base/printable.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

// The length of the UTF-8 character at the start of bytes and its code point, or nothing for a
// byte that starts no valid character (overlong forms and surrogates included).
struct Utf8Character {
  std::size_t length;
  char32_t code;
};

std::optional<Utf8Character> DecodeUtf8(std::string_view bytes) {
  const auto lead = static_cast<unsigned char>(bytes[0]);
  std::size_t length = 0;
  char32_t code = 0;
  char32_t smallest = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code = lead & 0x1F, smallest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code = lead & 0x0F, smallest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code = lead & 0x07, smallest = 0x10000;
  } else {
    return std::nullopt;
  }
  if (bytes.size() < length) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    const auto next = static_cast<unsigned char>(bytes[i]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    code = code << 6 | (next & 0x3F);
  }
  if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    return std::nullopt;
  }
  return Utf8Character{length, code};
}

// Characters that draw nothing of their own but steer the terminal or the text around them:
// the C1 controls (CSI among them), the line and paragraph separators, and the marks that
// reorder text from right to left, which can make a name read as another.
bool Steers(char32_t code) {
  return code < 0xA0 || code == 0x2028 || code == 0x2029 || code == 0x200E || code == 0x200F ||
         (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
}

void AppendEscaped(std::string& out, unsigned char byte) {
  char escape[5];
  std::snprintf(escape, sizeof escape, "\\x%02x", byte);
  out += escape;
}

bool NamesUtf8(const char* locale) {
  const std::string_view name = locale;
  for (const std::string_view form : {"UTF-8", "utf-8", "UTF8", "utf8"}) {
    if (name.find(form) != std::string_view::npos) return true;
  }
  return false;
}

}  // namespace

bool LocaleIsUtf8() {
  static const bool utf8 = [] {
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
      const char* value = std::getenv(variable);
      if (value != nullptr && *value != '\0') return NamesUtf8(value);
    }
    return false;
  }();
  return utf8;
}

namespace {

std::string Escaped(std::string_view bytes, bool keepLines) {
  const bool utf8 = LocaleIsUtf8();
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if ((byte >= 0x20 && byte < 0x7F) || (keepLines && (byte == '\n' || byte == '\t'))) {
      out += bytes[i++];
      continue;
    }
    const auto character = utf8 && byte >= 0x80 ? DecodeUtf8(bytes.substr(i)) : std::nullopt;
    if (character && !Steers(character->code)) {
      out.append(bytes.substr(i, character->length));
      i += character->length;
    } else {
      AppendEscaped(out, byte);
      ++i;
    }
  }
  return out;
}

}  // namespace

std::string Printable(std::string_view bytes) { return Escaped(bytes, false); }

std::string PrintableMessage(std::string_view message) { return Escaped(message, true); }
