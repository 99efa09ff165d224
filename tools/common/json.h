#pragma once

#include <string>
#include <string_view>

// A JSON string literal for a byte string, each byte taken as the Unicode code point of the same
// value (Latin-1), so that every name survives the trip.
std::string JsonLatin1(std::string_view bytes);
