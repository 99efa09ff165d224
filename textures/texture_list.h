#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// A record's bytes besides its name: length, index, name length, blend mode, colour key and
// alpha reference.
inline constexpr std::size_t kTextureRecordFixedSize = 21;

// One record of "textures.script": an image of the archive and how the show uses it.
struct TextureRecord {
  std::uint32_t offset = 0;  // of the record's length field
  std::uint32_t length = 0;  // bytes after the length field; the next record starts behind them
  std::int32_t index = -1;   // slot by number; negative: found by name only
  std::string name;          // bytes as stored
  std::uint32_t blendMode = 0;
  std::uint32_t colorKey = 0;  // 0xAARRGGBB, 0 for none
  std::uint32_t alphaRef = 0;
};

struct TextureList {
  std::vector<TextureRecord> records;
  std::size_t end = 0;  // where the walk stopped; before the file's end when a tail was left
};

// Walks the records as the texture library does: a record needs 22 bytes to start and all of
// its fields to be read; the next one starts length + 4 bytes after it, whatever the name's
// size, even inside the current one. The list ends at the first record that does not fit.
TextureList ReadTextureList(std::span<const std::uint8_t> list);
