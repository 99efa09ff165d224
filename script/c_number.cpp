#include "script/c_number.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <system_error>

namespace {

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsExponentLetter(char c) { return c == 'e' || c == 'E' || c == 'd' || c == 'D'; }

// Skips leading white space and an optional sign; returns where the digits may start.
std::size_t SkipSpaceAndSign(std::string_view text, bool& negative) {
  std::size_t i = 0;
  while (i < text.size() && IsSpace(text[i])) ++i;
  negative = i < text.size() && text[i] == '-';
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  return i;
}

std::size_t SkipDigits(std::string_view text, std::size_t i) {
  while (i < text.size() && IsDigit(text[i])) ++i;
  return i;
}

// The order of magnitude n of mantissa × 10^exponent written as 0.d... × 10^n, for telling an
// overflow from an underflow once the double range is left. The mantissa has a non-zero digit.
std::int64_t DecimalOrder(std::string_view mantissa, std::int64_t exponent) {
  // "123.4" has its point at 3 and its first non-zero digit at 0, which gives 3. In "0.005" they
  // are at 1 and 4: the distance -3 counts the point itself, so adding 1 gives -2, as 0.005 is 0.5
  // × 10^-2.
  const std::size_t point = std::min(mantissa.find('.'), mantissa.size());
  const std::size_t first = mantissa.find_first_of("123456789");
  const auto distance = static_cast<std::int64_t>(point) - static_cast<std::int64_t>(first);
  return exponent + (first < point ? distance : distance + 1);
}

}  // namespace

std::int32_t LeadingInteger(std::string_view text) {
  // Stopping at 2^31 keeps long digit strings from overflowing. Negated it is exactly the smallest
  // result, and otherwise the clamp lowers it by one to 2147483647.
  constexpr std::int64_t kBeyond = std::int64_t{1} << 31;
  bool negative = false;
  std::int64_t magnitude = 0;
  for (std::size_t i = SkipSpaceAndSign(text, negative); i < text.size() && IsDigit(text[i]); ++i) {
    magnitude = std::min(magnitude * 10 + (text[i] - '0'), kBeyond);
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

float LeadingReal(std::string_view text) {
  bool negative = false;
  const std::size_t start = SkipSpaceAndSign(text, negative);
  std::size_t end = SkipDigits(text, start);
  bool anyDigit = end > start;
  if (end < text.size() && text[end] == '.') {
    const std::size_t fractionEnd = SkipDigits(text, end + 1);
    anyDigit = anyDigit || fractionEnd > end + 1;
    end = fractionEnd;
  }
  if (!anyDigit) return 0.0f;
  const std::string_view mantissa = text.substr(start, end - start);

  // The exponent counts only when digits follow its letter and sign; from_chars knows no d/D.
  std::string number(mantissa);
  std::int64_t exponent = 0;
  if (end < text.size() && IsExponentLetter(text[end])) {
    std::size_t digits = end + 1;
    const bool negativeExponent = digits < text.size() && text[digits] == '-';
    if (digits < text.size() && (text[digits] == '-' || text[digits] == '+')) ++digits;
    const std::size_t exponentEnd = SkipDigits(text, digits);
    if (exponentEnd > digits) {
      number += negativeExponent ? "e-" : "e";
      number += text.substr(digits, exponentEnd - digits);
      for (std::size_t i = digits; i < exponentEnd; ++i) {
        exponent = std::min<std::int64_t>(exponent * 10 + (text[i] - '0'), 1'000'000'000);
      }
      if (negativeExponent) exponent = -exponent;
    }
  }

  double value = 0.0;
#if defined(__cpp_lib_to_chars)
  const bool outOfRange = std::from_chars(number.data(), number.data() + number.size(), value).ec ==
                          std::errc::result_out_of_range;
#else
  // Standard libraries without floating-point from_chars (the browser build's): strtod, whose
  // locale there is always "C". The text holds only digits, a point and an exponent.
  errno = 0;
  value = std::strtod(number.c_str(), nullptr);
  const bool outOfRange = errno == ERANGE;
#endif
  if (outOfRange) {
    value = DecimalOrder(mantissa, exponent) > 0 ? HUGE_VAL : 0.0;
  }
  return static_cast<float>(negative ? -value : value);
}
