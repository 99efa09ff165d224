/*
 * Turns timeline text into the bytes of a script. CompileScript hands each line's tokens to one
 * Compiler, which resolves the start time, encodes the parameters and appends the record to a
 * single writer. A tempo line writes no bytes; it sets the grid for the '@' times below it, so it
 * has to stand above them. A ramp line expands into many parameter records that wait in a queue
 * sorted by time until a later timed line, or Finish at the end, writes them. Mistakes are thrown
 * as SyntaxError, and the two start-time functions at file scope also serve the code that prints
 * scripts.
 */
#include "tools/script_text/script_compiler.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <limits>
#include <optional>
#include <span>

#include "base/limits.h"
#include "script/record_kinds.h"
#include "script/script_format.h"
#include "tools/script_text/script_writer.h"
#include "tools/script_text/spelling.h"
#include "tools/script_text/text_syntax.h"

namespace {

// Refuses a quoted token, so that a text can't stand where a keyword or number belongs. The
// reference points into the token, which has to outlive it.
const std::string& Word(const Token& token, const char* what) {
  if (token.quoted) throw SyntaxError(std::string("expected ") + what + ", not a text");
  return token.text;
}

// A known name wins; otherwise the whole word has to be a decimal number. The range covers the
// signed and the unsigned reading of a byte, so -1 and 255 both give 0xFF.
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

// The limit counts bytes, not characters: a letter that takes two bytes in UTF-8 counts twice.
void AddText(ParamWriter& params, const std::string& text) {
  if (text.size() > limits::kLongestText) {
    throw SyntaxError("a text parameter holds at most 253 bytes, this one has " +
                      std::to_string(text.size()));
  }
  params.Text(text);
}

bool IsNumberStart(char c) { return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.'; }

// Explicit prefixes are tested before the guess by spelling, since that guess can't express
// everything: "2" is stored as an integer, and only "real:2" stores the same value as a real.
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
    // Tested before any number is parsed, so that a forgotten pair of quotes gets this hint and
    // not a complaint about a malformed number.
    throw SyntaxError("'" + token.text + "' is not a parameter (texts go in double quotes)");
  } else if (LooksReal(word)) {
    params.Real(ParseReal(word));
  } else {
    params.Integer(ParseInteger(word));
  }
}

// The integer a parameter's word wrote (AddParam has taken it already), or none for a real, a
// time in bars and beats or another typed value.
std::optional<std::int32_t> IntegerWord(std::string_view word) {
  if (word.starts_with("int:")) return ParseInteger(word.substr(4));
  if (word.starts_with("real:") || word.starts_with('@') || LooksReal(word)) return std::nullopt;
  return ParseInteger(word);
}

bool IsDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// The cap of 2^40 keeps a digit string of any length from overflowing. It is far beyond 32 bits,
// so ParseStartTime still refuses the time, and even as minutes it fits: 2^40 * 60000 is about
// 6.6e16. Empty text gives 0, which is what a missing fraction needs.
std::int64_t Digits(std::string_view text) {
  std::int64_t value = 0;
  for (const char c : text) value = std::min<std::int64_t>(value * 10 + (c - '0'), 1LL << 40);
  return value;
}

}  // namespace

// The sign is taken off first and put back last, so it isn't lost when the minutes are zero:
// "-0:01.5" is 1 * 1000 + 500, negated to -1500. Without a colon the word is plain milliseconds.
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
    // A third character without digits after it, as in "5:07.", leaves an empty fraction, which
    // IsDigits refuses below. "5:7" is refused too, as seconds take two digits.
    const std::string_view fraction = rest.size() > 2 ? rest.substr(3) : std::string_view();
    const bool valid =
        IsDigits(minutes) && rest.size() >= 2 && IsDigits(seconds) && Digits(seconds) < 60 &&
        (rest.size() == 2 || (rest[2] == '.' && IsDigits(fraction) && fraction.size() <= 3));
    if (!valid) {
      throw SyntaxError("'" + original + "' is not a start time (milliseconds or m:ss.mmm)");
    }
    // The fraction is scaled by its number of digits: "5" becomes 500, "05" becomes 50 and "005"
    // stays 5.
    std::int64_t thousandths = Digits(fraction);
    for (std::size_t i = fraction.size(); i < 3; ++i) thousandths *= 10;
    milliseconds = Digits(minutes) * 60000 + Digits(seconds) * 1000 + thousandths;
  }
  if (negative) milliseconds = -milliseconds;
  using Limits = std::numeric_limits<std::int32_t>;
  // Checked after the sign is back, because the negative side reaches one further: -2147483648 is
  // accepted and 2147483648 is not.
  if (milliseconds < Limits::min() || milliseconds > Limits::max()) {
    throw SyntaxError("start time '" + original + "' is beyond the 32-bit range of milliseconds");
  }
  return static_cast<std::int32_t>(milliseconds);
}

// The inverse of ParseStartTime: -62500 gives "-1:02.500". Minutes are not folded into hours, so
// an hour reads "60:00.000". The value is widened before it is negated, since the lowest 32-bit
// integer has no positive counterpart in 32 bits.
std::string FormatStartTime(std::int32_t milliseconds) {
  const std::int64_t magnitude = milliseconds < 0 ? -std::int64_t{milliseconds} : milliseconds;
  char text[32];
  std::snprintf(text, sizeof text, "%s%lld:%02lld.%03lld", milliseconds < 0 ? "-" : "",
                static_cast<long long>(magnitude / 60000),
                static_cast<long long>(magnitude / 1000 % 60),
                static_cast<long long>(magnitude % 1000));
  return text;
}

namespace {

constexpr std::int32_t kDefaultRampStep = 20;  // one frame at 50 frames a second

// The records of a timeline text, written in its order but for those of ramps, which are
// merged in by time: a ramp's records go in before the first later line that starts after
// them, so that a ramp does not hold the lines below it back until it ends.
class Compiler {
 public:
  explicit Compiler(SourceMap* lines) : lines_(lines) {}

  void Line(LineTokens& tokens, int line);
  std::vector<std::uint8_t> Finish();
  const std::optional<Tempo>& tempo() const { return tempo_; }

 private:
  // One record of a ramp, its parameters already encoded. The line is that of the ramp, so all its
  // records are marked as coming from there.
  struct Pending {
    std::int32_t start;
    int line;
    std::vector<std::uint8_t> params;
  };

  std::int32_t Time(const Token& token) const;
  void AddParam(ParamWriter& params, const Token& token) const;
  void ReadTempo(LineTokens& tokens);
  void Ramp(std::int32_t start, LineTokens& tokens, int line);
  // Writes the ramps' records due before a line that starts at start, then the line's.
  void Write(std::uint8_t typeByte, std::int32_t start, std::span<const std::uint8_t> params,
             int line);
  void WriteDueBy(std::int64_t start);

  // Not owned; null when the caller wants no marks, so it is tested before each use.
  SourceMap* lines_;
  ScriptWriter writer_;
  std::optional<Tempo> tempo_;
  std::vector<Pending> pending_;  // by start time, then in the order written
  // Summed over all the ramps of the text and not lowered when records are written.
  std::uint64_t rampRecords_ = 0;
  std::array<std::string, limits::kLayers> layerEffects_;  // the last effect line of each layer
};

// Uses the tempo in force at this line; a later tempo line doesn't move times already resolved.
// ParseBarBeat's result is checked in 64 bits before it is narrowed.
std::int32_t Compiler::Time(const Token& token) const {
  const std::string& word = Word(token, "a time");
  if (!word.starts_with('@')) return ParseStartTime(word);
  if (!tempo_) throw SyntaxError("'" + word + "' is in bars and beats: put a tempo line above it");
  const std::int64_t milliseconds = ParseBarBeat(word, *tempo_);
  if (milliseconds < INT32_MIN || milliseconds > INT32_MAX) {
    throw SyntaxError("'" + word + "' is beyond the 32-bit range of milliseconds");
  }
  return static_cast<std::int32_t>(milliseconds);
}

// Only the compiler knows the tempo, so '@' words are handled here and stored as integer
// milliseconds. The rest goes to the free function, which this member hides and which therefore
// needs the leading ::.
void Compiler::AddParam(ParamWriter& params, const Token& token) const {
  if (!token.quoted && token.text.starts_with('@')) {
    params.Integer(Time(token));
  } else {
    ::AddParam(params, token);
  }
}

void Compiler::ReadTempo(LineTokens& tokens) {
  // Filled in aside and stored only at the end. A second tempo line replaces the whole grid: an
  // offset or bar length it leaves out goes back to the default, not to the earlier line's value.
  Tempo tempo;
  const auto beats = tokens.Next();
  if (!beats) throw SyntaxError("tempo needs the beats per minute: tempo BPM [OFFSET [BEATS]]");
  tempo.beatsPerMinute = ParseReal(Word(*beats, "beats per minute"));
  // Written as a negated range so that a NaN, which fails both comparisons, is refused as well.
  if (!(tempo.beatsPerMinute >= 1 && tempo.beatsPerMinute <= 1000)) {
    throw SyntaxError("a tempo is from 1 to 1000 beats per minute");
  }
  if (const auto offset = tokens.Next()) tempo.offset = ParseStartTime(Word(*offset, "a time"));
  if (const auto perBar = tokens.Next()) {
    tempo.beatsPerBar = ParseInteger(Word(*perBar, "beats per bar"));
    if (tempo.beatsPerBar < 1 || tempo.beatsPerBar > 64) {
      throw SyntaxError("a bar has from 1 to 64 beats");
    }
  }
  if (!tokens.AtEnd()) throw SyntaxError("tempo takes BPM [OFFSET [BEATS_PER_BAR]]");
  tempo_ = tempo;
}

// Each channel of 0xAARRGGBB on its own, or the whole integer, from one value to another.
std::int32_t Between(std::int32_t from, std::int32_t to, std::int64_t step, std::int64_t steps,
                     bool channels) {
  // From 0 to 10 at step 1 of 4, delta is 10 and (20 + 4) / 8 gives 3, for 2.5. From 10 to 0 the
  // same step gives 10 - 3 = 7. At step == steps the result is exactly b. Steps must not be 0.
  const auto mix = [&](std::int64_t a, std::int64_t b) {
    const std::int64_t delta = (b - a) * step;
    // Rounded to the nearest, halves away from zero.
    return a +
           (delta >= 0 ? (2 * delta + steps) / (2 * steps) : -((-2 * delta + steps) / (2 * steps)));
  };
  if (!channels) return static_cast<std::int32_t>(mix(from, to));
  std::uint32_t value = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const auto a = (static_cast<std::uint32_t>(from) >> shift) & 0xFF;
    const auto b = (static_cast<std::uint32_t>(to) >> shift) & 0xFF;
    // A mix of two bytes stays between them, so no channel spills into the next. Halfway from
    // 0xFF000000 to 0xFFFF0000, red is (510 + 2) / 4 = 128, giving 0xFF800000.
    value |= static_cast<std::uint32_t>(mix(a, b)) << shift;
  }
  return static_cast<std::int32_t>(value);
}

// Only the full eight-digit form counts: "0xFFAA00" has 8 characters and moves as a whole integer.
bool IsColourWord(std::string_view word) {
  return word.size() == 10 && (word.starts_with("0x") || word.starts_with("0X"));
}

// Queues one parameter record per step and writes none itself. END may be an '@' time like any
// other.
void Compiler::Ramp(std::int32_t start, LineTokens& tokens, int line) {
  constexpr const char* kForm = "START ramp LAYER SETTING FROM TO END [STEP_MS]";
  std::vector<Token> words;
  while (auto token = tokens.Next()) {
    if (words.size() == 6) throw SyntaxError(std::string("a ramp is ") + kForm);
    words.push_back(std::move(*token));
  }
  if (words.size() < 5) throw SyntaxError(std::string("a ramp is ") + kForm);
  const std::int32_t layer = ParseInteger(Word(words[0], "a layer"));
  const std::int32_t setting = ParseInteger(Word(words[1], "a setting"));
  const std::int32_t from = ParseInteger(Word(words[2], "a value"));
  const std::int32_t to = ParseInteger(Word(words[3], "a value"));
  const std::int32_t end = Time(words[4]);
  const std::int32_t step =
      words.size() > 5 ? ParseInteger(Word(words[5], "a step")) : kDefaultRampStep;
  if (layer < 0 || static_cast<std::size_t>(layer) >= limits::kLayers) {
    throw SyntaxError("a ramp's layer is 0 to 7");
  }
  if (end < start) throw SyntaxError("a ramp ends before it starts");
  if (step < 1) throw SyntaxError("a ramp's step is 1 ms or more");
  // A colour moves channel by channel: a colour setting of the layer's effect, or values
  // written as colours are.
  bool channels = IsColourWord(words[2].text) && IsColourWord(words[3].text);
  // A known effect's setting overrides the spelling of the values, in both directions. The effect
  // is the one named last above this line in the text, whatever its start time.
  const std::string& effect = layerEffects_[static_cast<std::size_t>(layer)];
  if (const EffectKind* kind = FindEffectKind(effect)) {
    const ParamMeaning* meaning = FindEffectSetting(*kind, setting);
    if (meaning == nullptr) {
      throw SyntaxError(effect + " on layer " + std::to_string(layer) + " has no setting " +
                        std::to_string(setting) + " to ramp");
    }
    channels = meaning->role == ParamRole::kColor;
  }
  const std::int64_t span = std::int64_t{end} - start;
  // Rounded up so that the ramp reaches its end: a span of 50 with step 20 gives 3 steps and the
  // records at 0, 20, 40 and 50, the last one capped from 60.
  const std::int64_t count = span / step + (span % step != 0 ? 1 : 0);  // steps to the end
  // A ramp's records count against what a show may hold, before any is made.
  rampRecords_ += static_cast<std::uint64_t>(count) + 1;
  if (rampRecords_ > limits::kShowRecords) {
    throw SyntaxError("this ramp brings the ramps' records to " + std::to_string(rampRecords_) +
                      ", more than the " + std::to_string(limits::kShowRecords) +
                      " a show may hold: give it a longer step");
  }
  for (std::int64_t i = 0; i <= count; ++i) {
    const std::int64_t at = std::min<std::int64_t>(start + i * step, end);
    ParamWriter params;
    // A ramp of no length has a single record, which holds the final value; Between would divide
    // by zero.
    params.Integer(layer).Integer(setting).Integer(
        span == 0 ? to : Between(from, to, at - start, span, channels));
    const Pending record{static_cast<std::int32_t>(at), line, params.bytes()};
    // upper_bound places a record after those with the same start, so where two ramps meet, the
    // one lower in the text is written later.
    pending_.insert(
        std::upper_bound(pending_.begin(), pending_.end(), record,
                         [](const Pending& a, const Pending& b) { return a.start < b.start; }),
        record);
  }
}

void Compiler::WriteDueBy(std::int64_t start) {
  std::size_t due = 0;
  // A ramp record due at the very time of the next line goes in ahead of that line.
  while (due < pending_.size() && pending_[due].start <= start) {
    const Pending& record = pending_[due++];
    // Marked before writing, while the size of the output is still the offset at which the record
    // will begin.
    if (lines_ != nullptr) lines_->Mark(writer_.bytes().size(), record.line);
    writer_.Record(static_cast<std::uint8_t>(command_type::kSetEffectParam), record.start,
                   record.params);
  }
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(due));
}

void Compiler::Write(std::uint8_t typeByte, std::int32_t start,
                     std::span<const std::uint8_t> params, int line) {
  // Has to come before the mark, because the records it writes move the place where this one
  // begins.
  WriteDueBy(start);
  if (lines_ != nullptr) lines_->Mark(writer_.bytes().size(), line);
  writer_.Record(typeByte, start, params);
}

void Compiler::Line(LineTokens& tokens, int line) {
  const Token first = *tokens.Next();
  // Lines starting with bytes or tempo have no start time, so they are recognised before the first
  // word is read as one.
  if (!first.quoted && first.text == "bytes") {
    if (lines_ != nullptr) lines_->Mark(writer_.bytes().size(), line);
    // With no time to compare, queued ramp records are not written here; they wait for the next
    // timed record or the end.
    writer_.Verbatim(ParseHexBytes(tokens));
    return;
  }
  if (!first.quoted && first.text == "tempo") return ReadTempo(tokens);
  const auto second = tokens.Next();
  if (!second) throw SyntaxError("a record needs a start time and a command");
  const std::int32_t start = Time(first);
  if (!second->quoted && second->text == "raw") {
    const auto bytes = ParseHexBytes(tokens);
    if (bytes.empty()) throw SyntaxError("raw needs at least the type byte");
    // The bytes after the type are taken as the parameter area unchecked by any parameter syntax.
    // An effect written this way isn't remembered for ramps.
    Write(bytes[0], start, std::span(bytes).subspan(1), line);
    return;
  }
  if (!second->quoted && second->text == "ramp") return Ramp(start, tokens, line);
  const std::uint8_t typeByte = TypeByte(*second);
  ParamWriter params;
  std::vector<Token> leading;  // an effect's name and layer, kept for the ramps below
  while (const auto token = tokens.Next()) {
    AddParam(params, *token);
    if (leading.size() < 3) leading.push_back(*token);
  }
  // The first three parameters are name, origin and layer. If the layer is not a plain integer
  // from 0 to 7, the record is still written but no effect is remembered.
  if (typeByte == command_type::kCreateEffect && leading.size() == 3 && leading[0].quoted &&
      !leading[2].quoted) {
    const std::optional<std::int32_t> layer = IntegerWord(leading[2].text);
    if (layer && *layer >= 0 && static_cast<std::size_t>(*layer) < limits::kLayers) {
      layerEffects_[static_cast<std::size_t>(*layer)] = leading[0].text;
    }
  }
  Write(typeByte, start, params.bytes(), line);
}

// Writes the ramp records later than the last timed line, so it has to be called after every line
// has been read.
std::vector<std::uint8_t> Compiler::Finish() {
  WriteDueBy(INT64_MAX);
  return writer_.bytes();
}

}  // namespace

std::vector<std::uint8_t> CompileScript(std::string_view source, const std::string& fileName) {
  return CompileScript(source, fileName, nullptr, nullptr);
}

// The tempo handed back is that of the last tempo line. If a line throws, tempo is left untouched,
// while lines may already hold marks.
std::vector<std::uint8_t> CompileScript(std::string_view source, const std::string& fileName,
                                        SourceMap* lines, std::optional<Tempo>* tempo) {
  Compiler compiler(lines);
  if (lines != nullptr) lines->file = fileName;
  ForEachLine(source, fileName,
              [&compiler](LineTokens& tokens, int line) { compiler.Line(tokens, line); });
  if (tempo != nullptr) *tempo = compiler.tempo();
  return compiler.Finish();
}
