#include "textures/texture_list.h"

#include <algorithm>

#include "base/assertion.h"
#include "script/script_format.h"

namespace {

// Offsets from the start of a record; N is the name's length.
constexpr std::size_t kIndexOffset = 4;
constexpr std::size_t kNameLengthOffset = 8;
constexpr std::size_t kNameOffset = 9;
// What the library needs to begin a record.
constexpr std::size_t kSmallestStart = kTextureRecordFixedSize + 1;

std::uint32_t At(std::span<const std::uint8_t> bytes, std::size_t offset) {
  DEMO_ASSERT(offset + 4 <= bytes.size());
  return script_format::Load<std::uint32_t>(bytes.data() + offset);
}

}  // namespace

TextureList ReadTextureList(std::span<const std::uint8_t> list) {
  TextureList result;
  std::size_t position = 0;
  while (position < list.size() && list.size() - position >= kSmallestStart) {
    const auto record = list.subspan(position);
    const std::size_t nameLength = record[kNameLengthOffset];
    if (record.size() < kTextureRecordFixedSize + nameLength) break;
    const std::size_t fields = kNameOffset + nameLength;
    // The bound above holds the name and the three fields after it.
    DEMO_ASSERT(fields + 12 <= record.size());
    result.records.push_back(TextureRecord{
        .offset = static_cast<std::uint32_t>(position),
        .length = At(record, 0),
        .index = static_cast<std::int32_t>(At(record, kIndexOffset)),
        .name = std::string(reinterpret_cast<const char*>(record.data()) + kNameOffset, nameLength),
        .blendMode = At(record, fields),
        .colorKey = At(record, fields + 4),
        .alphaRef = At(record, fields + 8),
    });
    position += script_format::kLengthSize + std::size_t{result.records.back().length};
  }
  result.end = std::min(position, list.size());
  return result;
}
