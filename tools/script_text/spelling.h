#pragma once

#include <optional>
#include <span>
#include <string_view>

// The name an author most likely meant by a word that names nothing: the closest of names by
// edits (letter case ignored), when it is close enough to be a slip rather than another word.
std::optional<std::string_view> ClosestName(std::string_view word,
                                            std::span<const std::string_view> names);
