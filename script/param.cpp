/*
 * Fills the text, integer and real views of a parameter from whichever form was stored.
 */
#include "script/param.h"

#include <cmath>
#include <limits>

#include "script/c_number.h"

Param Param::FromText(std::string_view bytes) {
  return Param{
      .text = std::string(bytes), .integer = LeadingInteger(bytes), .real = LeadingReal(bytes)};
}

Param Param::FromInteger(std::int32_t value) {
  Param param;
  param.integer = value;
  param.real = static_cast<float>(value);
  return param;
}

Param Param::FromReal(float value) {
  using Limits = std::numeric_limits<std::int32_t>;
  Param param;
  param.real = value;
  // 2147483647 has no exact float, so the test uses 2 to the power 31; the next float below,
  // 2147483520, still converts. NaN fails both comparisons and keeps 0.
  if (value >= 2147483648.0f) {
    param.integer = Limits::max();
  } else if (value <= -2147483648.0f) {
    param.integer = Limits::min();
  } else if (!std::isnan(value)) {
    param.integer = static_cast<std::int32_t>(value);  // truncates toward zero
  }
  return param;
}

std::string_view UpToFirstZero(std::string_view bytes) { return bytes.substr(0, bytes.find('\0')); }
