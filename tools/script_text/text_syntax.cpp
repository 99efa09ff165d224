/*
 * Reads and writes the pieces of the line-based text formats. ForEachLine cuts a source into lines
 * and hands those with content to a handler as LineTokens; the handler draws tokens with Next and
 * turns them into values with the Parse functions. Mistakes are thrown as SyntaxError without a
 * place, which ForEachLine adds. QuoteText and HexBytes go the other way, from bytes to text.
 */
#include "tools/script_text/text_syntax.h"

#include <bit>
#include <charconv>
#include <cstdio>
#include <optional>
#include <system_error>

#include "base/printable.h"
#include "tools/common/json.h"

namespace {

// A carriage return counts as a blank, so lines ending in \r\n need no treatment of their own.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool HasHexPrefix(std::string_view word) {
  return word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X');
}

// Up to 8 hex digits after 0x, as a bit pattern; none when the word is something else.
std::optional<std::uint32_t> HexPattern(std::string_view word) {
  // Ten characters are the prefix and the 8 digits that fill 32 bits.
  if (!HasHexPrefix(word) || word.size() > 10) return std::nullopt;
  std::uint32_t value = 0;
  for (const char c : word.substr(2)) {
    if (HexValue(c) < 0) return std::nullopt;
    value = value << 4 | static_cast<std::uint32_t>(HexValue(c));
  }
  return value;
}

template <typename T>
std::optional<T> Decimal(std::string_view word) {
  // from_chars takes no leading plus, so it is dropped here. The number must reach the end of the
  // word: 12ab is none, nor is a value outside the range of T.
  if (word.starts_with('+')) word.remove_prefix(1);
  T value{};
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  if (error != std::errc() || end != word.data() + word.size()) return std::nullopt;
  return value;
}

// The quoted text that starts at line[i] (the opening quote); i ends after the closing one.
std::string QuotedText(std::string_view line, std::size_t& i) {
  std::string text;
  for (++i; i < line.size() && line[i] != '"'; ++i) {
    if (line[i] != '\\') {
      text += line[i];
      continue;
    }
    // A backslash at the very end leaves i at the line's size, which is reported below as an
    // unclosed text.
    if (++i == line.size()) break;
    if (line[i] == '\\' || line[i] == '"') {
      text += line[i];
    } else if (line[i] == 'x' && i + 2 < line.size() && HexValue(line[i + 1]) >= 0 &&
               HexValue(line[i + 2]) >= 0) {
      // \x41 becomes A. i stops on the second digit, as the loop itself steps past it.
      text += static_cast<char>(HexValue(line[i + 1]) << 4 | HexValue(line[i + 2]));
      i += 2;
    } else {
      throw SyntaxError("unknown escape \\" + std::string(1, line[i]) +
                        " in a text (use \\\\, \\\" or \\xNN)");
    }
  }
  if (i == line.size()) throw SyntaxError("a text is not closed with \"");
  ++i;
  return text;
}

}  // namespace

bool LineTokens::AtEnd() {
  while (position_ < line_.size() && IsBlank(line_[position_])) ++position_;
  // The position stays on the #, so later calls end here too: a#b yields only the token a.
  return position_ == line_.size() || line_[position_] == '#';
}

std::optional<Token> LineTokens::Next() {
  if (AtEnd()) return std::nullopt;
  const std::string_view line = line_;
  std::size_t& i = position_;
  Token token;
  const std::size_t start = i;
  while (i < line.size() && !IsBlank(line[i]) && line[i] != '"' && line[i] != '#') ++i;
  token.text = line.substr(start, i - start);
  if (i < line.size() && line[i] == '"') {
    token.quoted = true;
    // The characters read so far turn out to stand before a quote: name="x y" gives the prefix
    // name= and the text x y.
    token.prefix = std::move(token.text);
    token.text = QuotedText(line, i);
    if (i < line.size() && !IsBlank(line[i]) && line[i] != '#') {
      throw SyntaxError("a blank must follow a closing \"");
    }
  }
  return token;
}

void ForEachLine(std::string_view source, const std::string& fileName,
                 const std::function<void(LineTokens& tokens, int line)>& handle) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (source.starts_with(kByteOrderMark)) source.remove_prefix(kByteOrderMark.size());
  int number = 0;
  while (!source.empty()) {
    const std::size_t end = std::min(source.find('\n'), source.size());
    const std::string_view line = source.substr(0, end);
    // The last line may have no newline, so the removal is limited to what is left.
    source.remove_prefix(std::min(end + 1, source.size()));
    ++number;
    try {
      LineTokens tokens(line);
      if (!tokens.AtEnd()) handle(tokens, number);
    } catch (const SyntaxError& error) {
      // Only SyntaxError gets the place added; other exceptions from handle pass through
      // unchanged.
      throw std::runtime_error(fileName + ":" + std::to_string(number) + ": " + error.what());
    }
  }
}

std::int32_t ParseInteger(std::string_view word) {
  // The digits are the bits of the value, so 0xFFFFFFFF is -1.
  if (const auto pattern = HexPattern(word)) return static_cast<std::int32_t>(*pattern);
  if (const auto value = Decimal<std::int32_t>(word)) return *value;
  throw SyntaxError("'" + std::string(word) +
                    "' is not a 32-bit integer (decimal, or 0x and up to 8 hex digits)");
}

std::uint32_t ParseUnsigned(std::string_view word) {
  if (const auto pattern = HexPattern(word)) return *pattern;
  if (const auto value = Decimal<std::uint32_t>(word)) return *value;
  throw SyntaxError("'" + std::string(word) +
                    "' is not an unsigned 32-bit integer (decimal, or 0x and up to 8 hex digits)");
}

float ParseReal(std::string_view word) {
  // All 8 digits are required: 0x3F800000 is 1.0, while 0x3F8 ends in the error below.
  if (const auto pattern = HexPattern(word); pattern && word.size() == 10) {
    return std::bit_cast<float>(*pattern);
  }
  if (!HasHexPrefix(word)) {
    if (const auto value = Decimal<float>(word)) return *value;
  }
  throw SyntaxError("'" + std::string(word) +
                    "' is not a 32-bit real (decimal, or 0x and 8 hex digits of its bits)");
}

bool LooksReal(std::string_view word) {
  // The prefix is ruled out first because e is also a hex digit: 0x1e is an integer, 1e3 a real.
  return !HasHexPrefix(word) && word.find_first_of(".eE") != std::string_view::npos;
}

std::vector<std::uint8_t> ParseHexBytes(LineTokens& tokens) {
  std::vector<std::uint8_t> bytes;
  while (const auto token = tokens.Next()) {
    const std::string_view digits = token->text;
    // A pair may not be split between tokens: 0A 0B gives two bytes, 0 A an error.
    bool valid = !token->quoted && digits.size() % 2 == 0;
    for (std::size_t i = 0; valid && i < digits.size(); i += 2) {
      valid = HexValue(digits[i]) >= 0 && HexValue(digits[i + 1]) >= 0;
      if (valid)
        bytes.push_back(
            static_cast<std::uint8_t>(HexValue(digits[i]) << 4 | HexValue(digits[i + 1])));
    }
    if (!valid) throw SyntaxError("'" + token->text + "' is not a run of hex digit pairs");
  }
  return bytes;
}

std::string QuoteText(std::string_view bytes) {
  std::string out = "\"";
  for (const char c : bytes) {
    if (c == '"' || c == '\\') out += '\\';
    out += Printable(std::string_view(&c, 1));
  }
  return out + "\"";
}

std::string HexBytes(std::span<const std::uint8_t> bytes) {
  return HexText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}
