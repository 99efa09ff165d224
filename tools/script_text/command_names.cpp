/*
 * Maps command types to names and back through one table whose index is the type.
 */
#include "tools/script_text/command_names.h"

#include <array>

namespace {

constexpr std::array<std::string_view, 9> kNames = {
    "",           "music", "effect", "show", "autoclear", "target-create", "target-release",
    "target-set", "param"};

}  // namespace

std::optional<std::int32_t> CommandTypeNamed(std::string_view name) {
  // Starts at 1 so that an empty name finds no type instead of matching slot 0.
  for (std::size_t type = 1; type < kNames.size(); ++type) {
    if (kNames[type] == name) return static_cast<std::int32_t>(type);
  }
  return std::nullopt;
}

std::string_view CommandName(std::int32_t type) {
  return type >= 0 && static_cast<std::size_t>(type) < kNames.size() ? kNames[type] : "";
}
