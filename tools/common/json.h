#pragma once

#include <string>
#include <string_view>

// A JSON string literal of a text from a file, written by the JSON library: valid UTF-8 as it
// is, every byte that is not part of valid UTF-8 as U+FFFD, so that every JSON output parses.
std::string JsonText(std::string_view bytes);

// Bytes as pairs of lower-case hex digits, for a name JsonText cannot give exactly.
std::string HexText(std::string_view bytes);
