#pragma once

#include <cstdint>
#include <string_view>

// The leading number of a text, read as C's atoi and atof read it in the "C" locale, but from
// the given bytes only (no terminator needed) and independent of the process locale: leading
// white space, an optional sign, then decimal digits; for the real also a decimal point and an
// exponent introduced by e, E, d or D. No hexadecimal, infinity or NaN forms. No number gives 0.

// An integer beyond the 32-bit range gives its nearest end (atoi leaves that undefined).
std::int32_t LeadingInteger(std::string_view text);
// Read as a double, as atof does, then rounded to the nearest float.
float LeadingReal(std::string_view text);
