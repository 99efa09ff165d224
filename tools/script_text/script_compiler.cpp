#include "tools/script_text/script_compiler.h"

#include <charconv>
#include <cstdio>
#include <limits>
#include <span>

#include "base/limits.h"
#include "script/record_kinds.h"
#include "script/script_format.h"
#include "tools/script_text/script_writer.h"
#include "tools/script_text/spelling.h"
#include "tools/script_text/text_syntax.h"

namespace {

const std::string& Word(const Token& token, const char* what) {
  if (token.quoted) throw SyntaxError(std::string("expected ") + what + ", not a text");
  return token.text;
}

std::uint8_t TypeByte(const Token& token) {
  const std::string& word = Word(token, "a command");
  if (const CommandKind* kind = FindCommandKind(word)) return static_cast<std::uint8_t>(kind->type);
  std::int32_t type = 0;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), type);
  if (error != std::errc() || end != word.data() + word.size() || type < -128 || type > 255) {
    if (const auto meant = ClosestName(word, CommandNames())) {
      throw SyntaxError("unknown command '" + word + "' (did you mean '" + std::string(*meant) +
                        "'?)");
    }
    throw SyntaxError("unknown command '" + word + "' (" + std::string(CommandNameList()) +
                      ", or a type number from -128 to 255)");
  }
  return static_cast<std::uint8_t>(type);
}

void AddText(ParamWriter& params, const std::string& text) {
  if (text.size() > limits::kLongestText) {
    throw SyntaxError("a text parameter holds at most 253 bytes, this one has " +
                      std::to_string(text.size()));
  }
  params.Text(text);
}

bool IsNumberStart(char c) { return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.'; }

void AddParam(ParamWriter& params, const Token& token) {
  if (token.quoted) {
    if (!token.prefix.empty() && token.prefix != "text:") {
      throw SyntaxError("'" + token.prefix +
                        "' cannot type a text (write \"...\" or text:\"...\")");
    }
    AddText(params, token.text);
    return;
  }
  const std::string_view word = token.text;
  if (word.starts_with("int:")) {
    params.Integer(ParseInteger(word.substr(4)));
  } else if (word.starts_with("real:")) {
    params.Real(ParseReal(word.substr(5)));
  } else if (!IsNumberStart(word[0])) {
    throw SyntaxError("'" + token.text + "' is not a parameter (texts go in double quotes)");
  } else if (LooksReal(word)) {
    params.Real(ParseReal(word));
  } else {
    params.Integer(ParseInteger(word));
  }
}

bool IsDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

std::int64_t Digits(std::string_view text) {
  std::int64_t value = 0;
  for (const char c : text) value = std::min<std::int64_t>(value * 10 + (c - '0'), 1LL << 40);
  return value;
}

}  // namespace

std::int32_t ParseStartTime(std::string_view word) {
  const std::string original(word);
  const bool negative = word.starts_with('-');
  if (negative) word.remove_prefix(1);
  std::int64_t milliseconds = 0;
  const std::size_t colon = word.find(':');
  if (colon == std::string_view::npos) {
    if (!IsDigits(word)) throw SyntaxError("'" + original + "' is not a start time");
    milliseconds = Digits(word);
  } else {
    const std::string_view minutes = word.substr(0, colon);
    const std::string_view rest = word.substr(colon + 1);
    const std::string_view seconds = rest.substr(0, 2);
    const std::string_view fraction = rest.size() > 2 ? rest.substr(3) : std::string_view();
    const bool valid =
        IsDigits(minutes) && rest.size() >= 2 && IsDigits(seconds) && Digits(seconds) < 60 &&
        (rest.size() == 2 || (rest[2] == '.' && IsDigits(fraction) && fraction.size() <= 3));
    if (!valid) {
      throw SyntaxError("'" + original + "' is not a start time (milliseconds or m:ss.mmm)");
    }
    std::int64_t thousandths = Digits(fraction);
    for (std::size_t i = fraction.size(); i < 3; ++i) thousandths *= 10;
    milliseconds = Digits(minutes) * 60000 + Digits(seconds) * 1000 + thousandths;
  }
  if (negative) milliseconds = -milliseconds;
  using Limits = std::numeric_limits<std::int32_t>;
  if (milliseconds < Limits::min() || milliseconds > Limits::max()) {
    throw SyntaxError("start time '" + original + "' is beyond the 32-bit range of milliseconds");
  }
  return static_cast<std::int32_t>(milliseconds);
}

std::string FormatStartTime(std::int32_t milliseconds) {
  const std::int64_t magnitude = milliseconds < 0 ? -std::int64_t{milliseconds} : milliseconds;
  char text[32];
  std::snprintf(text, sizeof text, "%s%lld:%02lld.%03lld", milliseconds < 0 ? "-" : "",
                static_cast<long long>(magnitude / 60000),
                static_cast<long long>(magnitude / 1000 % 60),
                static_cast<long long>(magnitude % 1000));
  return text;
}

std::vector<std::uint8_t> CompileScript(std::string_view source, const std::string& fileName) {
  return CompileScript(source, fileName, nullptr);
}

std::vector<std::uint8_t> CompileScript(std::string_view source, const std::string& fileName,
                                        SourceMap* lines) {
  ScriptWriter writer;
  if (lines != nullptr) lines->file = fileName;
  ForEachLine(source, fileName, [&writer, lines](std::span<const Token> tokens, int line) {
    if (lines != nullptr) lines->Mark(writer.bytes().size(), line);
    if (!tokens[0].quoted && tokens[0].text == "bytes") {
      writer.Verbatim(ParseHexBytes(tokens.subspan(1)));
      return;
    }
    if (tokens.size() < 2) throw SyntaxError("a record needs a start time and a command");
    const std::int32_t start = ParseStartTime(Word(tokens[0], "a start time"));
    if (!tokens[1].quoted && tokens[1].text == "raw") {
      const auto bytes = ParseHexBytes(tokens.subspan(2));
      if (bytes.empty()) throw SyntaxError("raw needs at least the type byte");
      writer.Record(bytes[0], start, std::span(bytes).subspan(1));
      return;
    }
    const std::uint8_t typeByte = TypeByte(tokens[1]);
    ParamWriter params;
    for (const Token& token : tokens.subspan(2)) AddParam(params, token);
    writer.Record(typeByte, start, params.bytes());
  });
  return writer.bytes();
}
