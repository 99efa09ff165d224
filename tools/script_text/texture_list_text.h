#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "textures/texture_list.h"
#include "tools/script_text/source_map.h"

// The text format: one line per image, NAME [INDEX] BLEND COLORKEY ALPHAREF, the name a word or
// a quoted text. A mistake throws std::runtime_error "FILE:LINE: ...".
std::vector<std::uint8_t> CompileTextureList(std::string_view source, const std::string& fileName);
// The same, marking in lines where each record comes from.
std::vector<std::uint8_t> CompileTextureList(std::string_view source, const std::string& fileName,
                                             SourceMap* lines);

// {"records": [{"offset", "index", "name", "blendMode", "colorKey", "alphaRef"}]}
std::string TextureListJson(const TextureList& list);
std::string TextureListText(const std::string& path, const TextureList& list, std::size_t fileSize);
