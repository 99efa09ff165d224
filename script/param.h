#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One typed script parameter. All three views are filled when it is made and never change, so
// every consumer reads the view its parameter calls for, whatever the file stored.
struct Param {
  std::string text;          // the text of a text parameter, empty otherwise
  std::int32_t integer = 0;  // the stored integer, a real truncated, or a text's leading integer
  float real = 0.0f;         // the stored real, an integer rounded, or a text's leading number

  // The text's views are read from these bytes alone, as C's atoi and atof read them in the "C"
  // locale (whatever the process locale is).
  static Param FromText(std::string_view bytes);
  static Param FromInteger(std::int32_t value);
  // Reals outside the 32-bit range give its nearest end; NaN gives 0.
  static Param FromReal(float value);
};

// The parameters of one record in their stored order; factories read them by position.
using ParamList = std::vector<Param>;

// The parameter at a position, or a default one (0, empty text) when the record is shorter:
// a parameter list is never read beyond its end.
inline const Param& ParamAt(const ParamList& params, std::size_t position) {
  static const Param missing;
  return position < params.size() ? params[position] : missing;
}

// Bytes used as a name (effect type, archive file, music file): up to the first zero byte.
std::string_view UpToFirstZero(std::string_view bytes);
inline std::string_view NameOf(const Param& param) { return UpToFirstZero(param.text); }
