/*
 * Converts between milliseconds and positions in bars and beats. ParseBarBeat reads the written
 * form and gets its time from Tempo::At; BarBeat writes that form and measures what is left over
 * from At as well, so that both count from the same rounded beat. Text counts bars and beats from
 * 1, the arithmetic from 0.
 */
#include "tools/script_text/tempo.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "tools/script_text/text_syntax.h"

namespace {

// Beats from bar 1 beat 1 to a time, negative before it.
double BeatsAt(const Tempo& tempo, std::int32_t milliseconds) {
  // Subtracted in 64 bits, as a time and an offset near opposite ends of the 32-bit range would
  // overflow.
  return (std::int64_t{milliseconds} - tempo.offset) / tempo.BeatMilliseconds();
}

std::int64_t Clamped(double milliseconds) {
  // Clamped before the cast, which is undefined for a double beyond the 64-bit range.
  return static_cast<std::int64_t>(std::clamp(std::round(milliseconds), -4e9, 4e9));
}

std::optional<std::int64_t> Count(std::string_view digits) {
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // from_chars accepts a leading minus, hence the test for it. The cap of a million keeps the
  // products in At within 64 bits.
  if (error != std::errc() || end != digits.data() + digits.size() || digits.empty() ||
      digits[0] == '-' || value > 1000000) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

std::int64_t Tempo::At(std::int64_t bar, std::int64_t beat) const {
  return offset +
         Clamped(static_cast<double>((bar - 1) * beatsPerBar + (beat - 1)) * BeatMilliseconds());
}

std::string Tempo::BarBeat(std::int32_t milliseconds) const {
  // The small addition keeps a time exactly on a beat from falling to the beat before when the
  // division comes out just short.
  const auto beats = static_cast<std::int64_t>(std::floor(BeatsAt(*this, milliseconds) + 1e-9));
  // Integer division rounds toward zero, so negative beats are shifted to round down: with 4 beats
  // to a bar, -1 gives bar -1 and beat 3, written @0.4.
  const std::int64_t bar = beats >= 0 ? beats / beatsPerBar : -((-beats - 1) / beatsPerBar) - 1;
  const std::int64_t beat = beats - bar * beatsPerBar;
  std::string text = "@" + std::to_string(bar + 1) + "." + std::to_string(beat + 1);
  const std::int64_t after = milliseconds - At(bar + 1, beat + 1);
  if (after > 0) text += "+" + std::to_string(after);
  return text;
}

std::int32_t Tempo::NearestBeat(std::int32_t milliseconds) const {
  const double beats = std::round(BeatsAt(*this, milliseconds));
  return static_cast<std::int32_t>(
      std::clamp<std::int64_t>(offset + Clamped(beats * BeatMilliseconds()), INT32_MIN, INT32_MAX));
}

std::int64_t ParseBarBeat(std::string_view word, const Tempo& tempo) {
  const std::string original(word);
  const auto invalid = [&original] {
    return SyntaxError("'" + original + "' is not a time in bars and beats (@BAR.BEAT, @BAR or " +
                       "@BAR.BEAT+MS, counted from 1)");
  };
  if (!word.starts_with('@')) throw invalid();
  word.remove_prefix(1);
  std::int64_t after = 0;
  if (const std::size_t plus = word.find('+'); plus != std::string_view::npos) {
    const auto milliseconds = Count(word.substr(plus + 1));
    if (!milliseconds) throw invalid();
    after = *milliseconds;
    word = word.substr(0, plus);
  }
  const std::size_t dot = word.find('.');
  // Without a dot, substr takes the whole word, so 17 is bar 17 and the beat defaults to 1.
  const auto bar = Count(word.substr(0, dot));
  const auto beat =
      dot == std::string_view::npos ? std::optional<std::int64_t>(1) : Count(word.substr(dot + 1));
  if (!bar || !beat || *bar < 1 || *beat < 1) throw invalid();
  if (*beat > tempo.beatsPerBar) {
    throw SyntaxError("'" + original + "': a bar has " + std::to_string(tempo.beatsPerBar) +
                      " beats (tempo BPM OFFSET BEATS_PER_BAR sets another number)");
  }
  return tempo.At(*bar, *beat) + after;
}
