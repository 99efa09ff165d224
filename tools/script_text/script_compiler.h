#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/script_text/source_map.h"
#include "tools/script_text/tempo.h"

// The script text format, one record per line (docs/formats.md):
//   START COMMAND PARAM...   a record; COMMAND a name (music, effect, ...) or a type number
//   START raw HEX...         a record from its type byte and parameter bytes in hex
//   bytes HEX...             bytes copied into the file as they are
// START is milliseconds or m:ss.mmm, negative with a leading '-'. A parameter is an integer
// (12, -5, 0xFFAA00), a real (1.5, 2e3) or a text ("Fade"), or typed explicitly with int:,
// real: or text:.

// The "demo.script" of a source text; a mistake throws std::runtime_error "FILE:LINE: ...".
std::vector<std::uint8_t> CompileScript(std::string_view source, const std::string& fileName);
// The same, marking in lines where each record comes from and giving the tempo line's grid
// (none without one); either may be null.
std::vector<std::uint8_t> CompileScript(std::string_view source, const std::string& fileName,
                                        SourceMap* lines, std::optional<Tempo>* tempo);

// Start times in the text format. Parsing throws SyntaxError.
std::int32_t ParseStartTime(std::string_view word);
std::string FormatStartTime(std::int32_t milliseconds);
