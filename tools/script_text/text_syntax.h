#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// The shared syntax of the tools' text formats: one item per line, words separated by blanks,
// texts in double quotes (\" \\ and \xNN escapes), '#' to the end of the line a comment.

// A mistake in a source text; ForEachLine adds the file name and line number.
class SyntaxError : public std::runtime_error {
 public:
  explicit SyntaxError(const std::string& text) : std::runtime_error(text) {}
};

struct Token {
  bool quoted = false;
  std::string text;    // the word, or the bytes between the quotes with escapes resolved
  std::string prefix;  // of a quoted text: what stands right before its opening quote
};

std::vector<Token> Tokenize(std::string_view line);

// Calls handle with the tokens and the number (from 1) of every line that has any. Its
// SyntaxError, and the tokenizer's, come out as std::runtime_error "FILE:LINE: message".
void ForEachLine(std::string_view source, const std::string& fileName,
                 const std::function<void(std::span<const Token>, int line)>& handle);

// A signed 32-bit integer: decimal, or 0x with up to 8 hex digits for its bit pattern.
std::int32_t ParseInteger(std::string_view word);
// An unsigned 32-bit integer, decimal or 0x hex.
std::uint32_t ParseUnsigned(std::string_view word);
// A 32-bit real in decimal notation, or 0x with 8 hex digits for its bit pattern.
float ParseReal(std::string_view word);
// Whether a word has the form of a real rather than an integer: a decimal point or exponent.
bool LooksReal(std::string_view word);
// Hex digit pairs, the tokens read as one run of bytes.
std::vector<std::uint8_t> ParseHexBytes(std::span<const Token> tokens);

// A text the tokenizer reads back as the same bytes.
std::string QuoteText(std::string_view bytes);
// Bytes as hex digit pairs, lower case.
std::string HexBytes(std::span<const std::uint8_t> bytes);
