#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

// What each parameter of a script record means, for tools that show records by name
// (demotool check) and the show reference (docs/show-reference.md), which must agree with it.

enum class ParamRole {
  kNumber,        // an integer used as it is
  kMilliseconds,  // a time or a duration
  kColor,         // 0xAARRGGBB
  kFlag,          // 0 is off, anything else on
  kReal,          // read by its real view
  kLayer,         // 0 to 7
  kSlot,          // a render-target slot, 0 the screen, 1 to 3 off screen
  kFile,          // a file: a name in the archive, or beside it for music
  kTexture,       // a name in the texture list
  kName,          // a text naming something other than a file
  kIgnored,       // read by nobody
};

struct ParamMeaning {
  std::string_view name;
  ParamRole role;
};

// The parameters of a command type by position; for type 2 the four every effect takes
// (effect name, origin, layer, target), before those of the effect. Empty for a type without a
// command.
std::span<const ParamMeaning> CommandParams(std::int32_t type);

// The parameters of an effect after those four; none for a name that is not an effect.
std::optional<std::span<const ParamMeaning>> EffectParams(std::string_view effect);

// The setting a `param` command changes in an effect, by its number; none when the effect
// ignores that number.
std::optional<ParamMeaning> EffectSetting(std::string_view effect, std::int32_t number);
