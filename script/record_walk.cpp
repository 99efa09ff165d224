/*
 * Steps through length-prefixed records, checking each length before using it.
 */
#include "script/record_walk.h"

#include "script/script_format.h"

namespace sf = script_format;

std::optional<ScriptRecord> RecordWalk::Next() {
  const std::size_t left = script_.size() - position_;
  if (left < sf::kLengthSize) return std::nullopt;
  const std::uint32_t length = sf::Load<std::uint32_t>(script_.data() + position_);
  // Subtracting avoids the overflow that adding to a huge length could cause; with 10 bytes left,
  // the longest accepted body is 6.
  if (length > left - sf::kLengthSize) return std::nullopt;
  const ScriptRecord record{.offset = static_cast<std::uint32_t>(position_),
                            .body = script_.subspan(position_ + sf::kLengthSize, length)};
  position_ += sf::kLengthSize + length;
  return record;
}
