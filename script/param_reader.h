#pragma once

#include <cstdint>
#include <span>

#include "script/param.h"

// How a parameter was stored. A value cut off by the end of its record leaves a default Param.
enum class ParamSource { kText, kInteger, kReal, kCutOff };

struct StoredParam {
  ParamSource source = ParamSource::kCutOff;
  Param param;
};

// Reads the parameters of one record body, after its type and start time. A value that does
// not fit in what is left of the record consumes only its tag; the bytes after the tag are read
// as further tags.
class ParamReader {
 public:
  explicit ParamReader(std::span<const std::uint8_t> area) : area_(area) {}

  bool AtEnd() const { return area_.empty(); }
  // The next parameter; only before the end (DEMO_ASSERT).
  StoredParam Next();

 private:
  std::span<const std::uint8_t> area_;
};

// Every parameter of the area, in order.
ParamList ReadParamList(std::span<const std::uint8_t> area);
