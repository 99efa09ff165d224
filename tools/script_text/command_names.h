#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// The names of the command types in the script text format: music 1, effect 2, show 3,
// autoclear 4, target-create 5, target-release 6, target-set 7, param 8.
std::optional<std::int32_t> CommandTypeNamed(std::string_view name);
// The name of a type, or empty for a type without one.
std::string_view CommandName(std::int32_t type);
