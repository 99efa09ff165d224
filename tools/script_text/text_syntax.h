#pragma once

#include <cstdint>
#include <functional>
#include <optional>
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

// The tokens of one line, read one at a time, so that a line of millions of words costs what
// its compiled form does rather than a token object for each word.
class LineTokens {
 public:
  explicit LineTokens(std::string_view line) : line_(line) {}
  // The next token; none at the end of the line or at a comment.
  std::optional<Token> Next();
  // Whether a token is left.
  bool AtEnd();

 private:
  std::string_view line_;
  std::size_t position_ = 0;
};

// Calls handle with the tokens and the number (from 1) of every line that has any. A UTF-8
// byte order mark at the start of the source is skipped, as editors write one. Its
// SyntaxError, and the tokenizer's, come out as std::runtime_error "FILE:LINE: message".
void ForEachLine(std::string_view source, const std::string& fileName,
                 const std::function<void(LineTokens& tokens, int line)>& handle);

// A signed 32-bit integer: decimal, or 0x with up to 8 hex digits for its bit pattern.
std::int32_t ParseInteger(std::string_view word);
// An unsigned 32-bit integer, decimal or 0x hex.
std::uint32_t ParseUnsigned(std::string_view word);
// A 32-bit real in decimal notation, or 0x with 8 hex digits for its bit pattern.
float ParseReal(std::string_view word);
// Whether a word has the form of a real rather than an integer: a decimal point or exponent.
bool LooksReal(std::string_view word);
// Hex digit pairs, the rest of the line's tokens read as one run of bytes.
std::vector<std::uint8_t> ParseHexBytes(LineTokens& tokens);

// A text the tokenizer reads back as the same bytes.
std::string QuoteText(std::string_view bytes);
// Bytes as hex digit pairs, lower case.
std::string HexBytes(std::span<const std::uint8_t> bytes);
