/*
 * Decodes a parameter area front to back, each step shrinking area_ by what it consumed.
 */
#include "script/param_reader.h"

#include <string_view>

#include "base/assertion.h"
#include "script/script_format.h"

namespace sf = script_format;

StoredParam ParamReader::Next() {
  DEMO_ASSERT(!AtEnd());
  const std::uint8_t tag = area_[0];
  area_ = area_.subspan(1);
  // A text's tag is its own length: the bytes 2, 'h', 'i', 255, 7, 0, 0, 0 give the text "hi",
  // then the integer 7.
  const std::size_t size = tag == sf::kRealTag || tag == sf::kIntegerTag ? sf::kValueSize : tag;
  // The tag is already consumed here, so even a cut-off value makes progress and the loop in
  // ReadParamList ends.
  if (size > area_.size()) return {};
  const std::uint8_t* value = area_.data();
  area_ = area_.subspan(size);
  switch (tag) {
    case sf::kRealTag:
      return {ParamSource::kReal, Param::FromReal(sf::Load<float>(value))};
    case sf::kIntegerTag:
      return {ParamSource::kInteger, Param::FromInteger(sf::Load<std::int32_t>(value))};
    default:
      return {ParamSource::kText,
              Param::FromText(std::string_view(reinterpret_cast<const char*>(value), size))};
  }
}

ParamList ReadParamList(std::span<const std::uint8_t> area) {
  ParamList params;
  ParamReader reader(area);
  while (!reader.AtEnd()) params.push_back(reader.Next().param);
  return params;
}
