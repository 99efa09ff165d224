/*
 * Lists the records of a script and prints the list as JSON or as text. ListScript walks the
 * bytes, asks the registry for a verdict on each record and decodes its parameters whether or not
 * it was accepted. Bytes left after the walk become one last entry, so damaged files can be shown
 * too. Both printers work from the finished list alone.
 */
#include "tools/script_text/script_listing.h"

#include <charconv>
#include <cmath>

#include "script/record_kinds.h"
#include "script/record_walk.h"
#include "script/script_format.h"
#include "tools/common/json.h"
#include "tools/script_text/script_compiler.h"
#include "tools/script_text/text_syntax.h"

namespace sf = script_format;

namespace {

// The type is read only for verdicts that imply a body long enough to hold one.
std::string Reason(RecordVerdict verdict, std::span<const std::uint8_t> body) {
  switch (verdict) {
    case RecordVerdict::kAccepted:
      return "";
    case RecordVerdict::kTooShort:
      return "shorter than 5 bytes, so without type and start time";
    case RecordVerdict::kTypeOutOfRange:
      return "type " + std::to_string(sf::TypeOf(body)) + " is outside 0 to 8";
    case RecordVerdict::kNoFactory:
      return "no command is registered for type " + std::to_string(sf::TypeOf(body));
  }
  return "";
}

ListedRecord ListRecord(std::span<const std::uint8_t> script, const ScriptRecord& record,
                        const CommandRegistry& registry, std::size_t kept) {
  ListedRecord listed;
  listed.offset = record.offset;
  listed.length = static_cast<std::uint32_t>(record.body.size());
  listed.bytes = script.subspan(record.offset, sf::kLengthSize + record.body.size());
  const RecordVerdict verdict = registry.Check(record.body);
  listed.accepted = verdict == RecordVerdict::kAccepted;
  listed.reason = Reason(verdict, record.body);
  // A shorter body has no type or start to read, so both stay unset, and callers test them before
  // use.
  if (record.body.size() >= sf::kHeaderSize) {
    listed.type = sf::TypeOf(record.body);
    listed.start = sf::StartOf(record.body);
    ParamReader reader(sf::ParamAreaOf(record.body));
    // The loop runs through all the parameters even once enough are stored: with kept at 2, a
    // record of five has a paramCount of 5 and two entries in params.
    for (; !reader.AtEnd(); ++listed.paramCount) {
      StoredParam param = reader.Next();
      if (listed.params.size() < kept) listed.params.push_back(std::move(param));
    }
  }
  return listed;
}

// The bytes after the last whole record, which the loader leaves unread.
ListedRecord ListTail(std::span<const std::uint8_t> script, std::size_t position) {
  ListedRecord tail;
  tail.offset = static_cast<std::uint32_t>(position);
  tail.bytes = script.subspan(position);
  const std::size_t left = tail.bytes.size();
  // The length can be loaded only when all its bytes are there; otherwise it stays unset and is
  // printed as null in JSON.
  if (left < sf::kLengthSize) {
    tail.reason = "only " + std::to_string(left) + " bytes left, too few for a record length";
  } else {
    tail.length = sf::Load<std::uint32_t>(tail.bytes.data());
    tail.reason = "runs past the end of the file: " + std::to_string(*tail.length) +
                  " bytes declared, " + std::to_string(left - sf::kLengthSize) + " present";
  }
  return tail;
}

// A cut-off value counts as text here; the printers show the cut separately.
const char* KindName(ParamSource source) {
  switch (source) {
    case ParamSource::kInteger:
      return "integer";
    case ParamSource::kReal:
      return "real";
    case ParamSource::kText:
    case ParamSource::kCutOff:
      break;
  }
  return "text";
}

template <typename T>
std::string OrNull(const std::optional<T>& value) {
  return value ? std::to_string(*value) : "null";
}

// JSON has no spelling for infinity or NaN, so they become null.
std::string JsonReal(float value) { return std::isfinite(value) ? FormatReal(value) : "null"; }

std::string JsonParam(const StoredParam& stored) {
  const Param& param = stored.param;
  return std::string("{\"kind\": \"") + KindName(stored.source) +
         "\", \"text\": " + JsonText(param.text) +
         ", \"integer\": " + std::to_string(param.integer) + ", \"real\": " + JsonReal(param.real) +
         ", \"cutOff\": " + (stored.source == ParamSource::kCutOff ? "true" : "false") + "}";
}

// Type and start are set together by ListRecord, so testing the type is enough before the start is
// dereferenced.
std::string Heading(const ListedRecord& record) {
  std::string line = "offset " + std::to_string(record.offset);
  if (record.length) line += ", length " + std::to_string(*record.length);
  if (record.type) {
    const std::string_view name = CommandName(*record.type);
    line += ": type " + std::to_string(*record.type);
    if (!name.empty()) line += " (" + std::string(name) + ")";
    line += " at " + FormatStartTime(*record.start);
  }
  return line + (record.accepted ? ", accepted\n" : ", not loaded: " + record.reason + "\n");
}

}  // namespace

std::vector<ListedRecord> ListScript(std::span<const std::uint8_t> script,
                                     const CommandRegistry& registry, std::size_t kept) {
  std::vector<ListedRecord> records;
  RecordWalk walk(script);
  while (const auto record = walk.Next())
    records.push_back(ListRecord(script, *record, registry, kept));
  // A walk that stops short of the end has met a record that doesn't fit, and the rest is listed
  // as one tail.
  if (walk.position() < script.size()) records.push_back(ListTail(script, walk.position()));
  return records;
}

std::string ScriptListingJson(const std::vector<ListedRecord>& records) {
  std::string out = "{\"records\": [";
  for (std::size_t i = 0; i < records.size(); ++i) {
    const ListedRecord& record = records[i];
    out += i == 0 ? "" : ", ";
    out += "{\"offset\": " + std::to_string(record.offset) +
           ", \"length\": " + OrNull(record.length) +
           ", \"accepted\": " + (record.accepted ? "true" : "false") +
           ", \"reason\": " + JsonText(record.reason) + ", \"type\": " + OrNull(record.type) +
           ", \"start\": " + OrNull(record.start) + ", \"params\": [";
    for (std::size_t p = 0; p < record.params.size(); ++p) {
      out += (p == 0 ? "" : ", ") + JsonParam(record.params[p]);
    }
    out += "]}";
  }
  return out + "]}\n";
}

std::string ScriptListingText(const std::string& path, const std::vector<ListedRecord>& records) {
  std::size_t accepted = 0;
  for (const ListedRecord& record : records) accepted += record.accepted ? 1 : 0;
  // An unread tail is an entry like the others, so it adds to the number of records.
  std::string out = path + ": " + std::to_string(records.size()) + " record" +
                    (records.size() == 1 ? "" : "s") + ", " + std::to_string(accepted) +
                    " accepted\n";
  for (const ListedRecord& record : records) {
    out += Heading(record);
    for (std::size_t p = 0; p < record.params.size(); ++p) {
      const StoredParam& stored = record.params[p];
      const char* kind =
          stored.source == ParamSource::kCutOff ? "cut off" : KindName(stored.source);
      // Room for the longest case: two spaces, a 20-digit index, a space, eight characters of kind
      // and the terminator make 32.
      char prefix[32];
      std::snprintf(prefix, sizeof prefix, "  %3zu %-8s", p, kind);
      out += prefix + std::string(" text ") + QuoteText(stored.param.text) + "  integer " +
             std::to_string(stored.param.integer) + "  real " + FormatReal(stored.param.real) +
             "\n";
    }
  }
  return out;
}

// to_chars gives the shortest text that reads back as the same float. A whole number such as 2
// comes out without a point, so ".0" is added; otherwise the compiler would read it back as an
// integer. "1e+10" already has its exponent and is left alone, as are infinity and NaN.
std::string FormatReal(float value) {
  char text[64];
  const auto end = std::to_chars(text, text + sizeof text, value).ptr;
  std::string out(text, end);
  if (std::isfinite(value) && out.find_first_of(".e") == std::string::npos) out += ".0";
  return out;
}
