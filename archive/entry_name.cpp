#include "archive/entry_name.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace {

// The encoded form: a high byte shared by many characters, then groups of up to four characters
// led by a byte of four two-bit kinds, the highest first: 0, one byte below 0x100; 1, one byte
// under the shared high byte; 2, two bytes, low first; 3, a run copied from the plain name
// (length byte L: L + 2 characters as they are, or with bit 7 set, (L & 0x7F) + 2 characters of
// the plain name's bytes plus a correction byte, under the shared high byte).
class EncodedName {
 public:
  EncodedName(std::string_view plain, std::string_view encoded)
      : plain_(plain), encoded_(encoded) {}

  // The UTF-16 code units, or nothing when the encoded form ends in the middle of a character.
  std::optional<std::vector<char16_t>> Decode() {
    std::vector<char16_t> units;
    // Never more characters than the name has bytes, which bounds the copied runs.
    const std::size_t most = plain_.size() + encoded_.size();
    const auto high = Next();
    if (!high) return std::nullopt;
    int kinds = 0;
    int left = 0;
    while (position_ < encoded_.size() && units.size() < most) {
      if (left == 0) {
        kinds = *Next();
        left = 4;
      }
      const int kind = kinds >> 6 & 3;
      kinds <<= 2;
      --left;
      if (position_ == encoded_.size()) break;
      if (kind == 0 || kind == 1) {
        units.push_back(static_cast<char16_t>(*Next() | (kind == 1 ? *high << 8 : 0)));
      } else if (kind == 2) {
        const auto low = Next();
        const auto upper = Next();
        if (!upper) return std::nullopt;
        units.push_back(static_cast<char16_t>(*low | *upper << 8));
      } else {
        const auto length = Next();
        if (!length) return std::nullopt;
        std::optional<std::uint8_t> correction;
        if ((*length & 0x80) != 0 && !(correction = Next())) return std::nullopt;
        for (int run = (*length & 0x7F) + 2; run > 0 && units.size() < most; --run) {
          const std::size_t at = units.size();
          const auto byte = static_cast<std::uint8_t>(at < plain_.size() ? plain_[at] : 0);
          units.push_back(correction
                              ? static_cast<char16_t>(
                                    static_cast<std::uint8_t>(byte + *correction) | *high << 8)
                              : static_cast<char16_t>(byte));
        }
      }
    }
    return units;
  }

 private:
  std::optional<std::uint8_t> Next() {
    if (position_ == encoded_.size()) return std::nullopt;
    return static_cast<std::uint8_t>(encoded_[position_++]);
  }

  std::string_view plain_;
  std::string_view encoded_;
  std::size_t position_ = 0;
};

void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | code >> 6);
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | code >> 12);
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | code >> 18);
    out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// UTF-16 to UTF-8, up to the first zero; a lone surrogate becomes U+FFFD.
std::string Utf8Of(const std::vector<char16_t>& units) {
  std::string out;
  for (std::size_t i = 0; i < units.size() && units[i] != 0; ++i) {
    const char16_t unit = units[i];
    if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
        units[i + 1] < 0xE000) {
      AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10 | (units[i + 1] - 0xDC00)));
      ++i;
    } else if (unit >= 0xD800 && unit < 0xE000) {
      AppendUtf8(out, 0xFFFD);
    } else {
      AppendUtf8(out, unit);
    }
  }
  return out;
}

}  // namespace

std::string EntryName(std::string_view key, bool unicodeFlag) {
  const std::size_t zero = key.find('\0');
  const std::string_view plain = key.substr(0, zero);
  if (!unicodeFlag || zero == std::string_view::npos) return std::string(plain);
  const auto units = EncodedName(plain, key.substr(zero + 1)).Decode();
  if (!units) return std::string(plain);
  std::string decoded = Utf8Of(*units);
  return decoded.empty() ? std::string(plain) : decoded;
}
