/*
 * Writes a script back as timeline text, one line for each entry of ListScript. An entry with a
 * start time becomes a typed line, or a raw one when a value is cut off; an entry without one is
 * copied as a bytes line. Entries that were not accepted get their reason on a '#' line above.
 */
#include "tools/script_text/script_decompiler.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>

#include "script/record_kinds.h"
#include "script/script_format.h"
#include "tools/script_text/script_compiler.h"
#include "tools/script_text/script_listing.h"
#include "tools/script_text/text_syntax.h"

namespace sf = script_format;

namespace {

// Colours are 0xAARRGGBB with the alpha byte usually set; such integers read better as hex.
// Every negative number has its high byte set, so it is written so too.
std::string IntegerText(std::int32_t value) {
  const auto bits = static_cast<std::uint32_t>(value);
  if ((bits >> 24) == 0) return std::to_string(value);
  char hex[12];
  std::snprintf(hex, sizeof hex, "0x%08X", bits);
  return hex;
}

std::string ParamText(const StoredParam& stored) {
  switch (stored.source) {
    case ParamSource::kInteger:
      return IntegerText(stored.param.integer);
    case ParamSource::kReal:
      // Infinity and NaN are written as their bits, which keeps a NaN's exact pattern: infinity
      // becomes real:0x7f800000.
      if (std::isfinite(stored.param.real)) return FormatReal(stored.param.real);
      char bits[24];
      std::snprintf(bits, sizeof bits, "real:0x%08x",
                    std::bit_cast<std::uint32_t>(stored.param.real));
      return bits;
    case ParamSource::kText:
    case ParamSource::kCutOff:
      break;
  }
  return QuoteText(stored.param.text);
}

std::string RecordLine(const ListedRecord& record) {
  // A single cut-off value makes the whole record raw, as the typed form would write that value
  // complete and change the bytes.
  const bool cutOff = std::any_of(record.params.begin(), record.params.end(),
                                  [](const auto& p) { return p.source == ParamSource::kCutOff; });
  std::string line = FormatStartTime(*record.start);
  const auto body = record.bytes.subspan(sf::kLengthSize);
  if (cutOff) {
    return line + " raw " + HexBytes(body.first(1)) + " " + HexBytes(sf::ParamAreaOf(body));
  }
  const std::string_view name = CommandName(*record.type);
  // A type without a name is written as its number, which the compiler accepts in the same place.
  line += " " + (name.empty() ? std::to_string(*record.type) : std::string(name));
  for (const StoredParam& param : record.params) line += " " + ParamText(param);
  return line;
}

}  // namespace

std::string DecompileScript(std::span<const std::uint8_t> script, const CommandRegistry& registry) {
  std::string out;
  for (const ListedRecord& record : ListScript(script, registry)) {
    if (!record.accepted) out += "# not loaded: " + record.reason + "\n";
    out += record.start ? RecordLine(record) : "bytes " + HexBytes(record.bytes);
    out += "\n";
  }
  return out;
}
