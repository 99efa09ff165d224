#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>

// Every kind of record a show's script holds, in one table: each command's type number, its
// name in the text form and its parameters; each effect's name, its parameters after the four
// every effect takes, and the settings `param` changes. The player's registries refuse kinds
// that are not here; the compiler, the decompiler, `demotool check`, the preview and the show
// reference (docs/show-reference.md, held by a test) read their names from here. A new kind is
// one row here and its command or effect class.

// What a parameter means, and so how the tools show it.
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

// The type numbers of the commands, as demo.script stores them.
namespace command_type {

inline constexpr std::int32_t kPlayMusic = 1;
inline constexpr std::int32_t kCreateEffect = 2;
inline constexpr std::int32_t kShowLayer = 3;
inline constexpr std::int32_t kSetAutoClear = 4;
inline constexpr std::int32_t kCreateTarget = 5;
inline constexpr std::int32_t kReleaseTarget = 6;
inline constexpr std::int32_t kSetTarget = 7;
inline constexpr std::int32_t kSetEffectParam = 8;

}  // namespace command_type

struct CommandKind {
  std::int32_t type;
  std::string_view name;  // in the text form
  // By position; for effects the four every effect takes, before the effect's own.
  std::span<const ParamMeaning> params;
};

struct EffectKind {
  std::string_view name;                   // as the record and the effect registry spell it
  std::span<const ParamMeaning> params;    // after the four every effect takes
  std::span<const ParamMeaning> settings;  // by the number `param` gives
};

namespace record_kinds {

using R = ParamRole;

inline constexpr ParamMeaning kMusic[] = {{"offset", R::kMilliseconds}, {"file", R::kFile}};
inline constexpr ParamMeaning kEffect[] = {
    {"name", R::kName}, {"origin", R::kMilliseconds}, {"layer", R::kLayer}, {"target", R::kSlot}};
inline constexpr ParamMeaning kShow[] = {{"layer", R::kLayer}, {"visible", R::kFlag}};
inline constexpr ParamMeaning kAutoClear[] = {{"target", R::kSlot}, {"clear", R::kFlag}};
inline constexpr ParamMeaning kTargetCreate[] = {
    {"target", R::kSlot}, {"width", R::kNumber}, {"height", R::kNumber}};
inline constexpr ParamMeaning kTargetRelease[] = {{"target", R::kSlot}};
inline constexpr ParamMeaning kTargetSet[] = {{"layer", R::kLayer}, {"target", R::kSlot}};
inline constexpr ParamMeaning kParam[] = {
    {"layer", R::kLayer}, {"setting", R::kNumber}, {"value", R::kNumber}};

inline constexpr CommandKind kCommands[] = {
    {command_type::kPlayMusic, "music", kMusic},
    {command_type::kCreateEffect, "effect", kEffect},
    {command_type::kShowLayer, "show", kShow},
    {command_type::kSetAutoClear, "autoclear", kAutoClear},
    {command_type::kCreateTarget, "target-create", kTargetCreate},
    {command_type::kReleaseTarget, "target-release", kTargetRelease},
    {command_type::kSetTarget, "target-set", kTargetSet},
    {command_type::kSetEffectParam, "param", kParam},
};

inline constexpr ParamMeaning kDeformTarget[] = {{"source", R::kSlot},
                                                 {"duration", R::kMilliseconds}};
inline constexpr ParamMeaning kFade[] = {
    {"colour", R::kColor}, {"reverse", R::kFlag}, {"duration", R::kMilliseconds}};
inline constexpr ParamMeaning kImage[] = {{"picture", R::kTexture}, {"duration", R::kMilliseconds}};
inline constexpr ParamMeaning kDuration[] = {{"duration", R::kMilliseconds}};
inline constexpr ParamMeaning kScroll[] = {
    {"text", R::kFile}, {"speed", R::kNumber}, {"unused", R::kIgnored}};
inline constexpr ParamMeaning kScene[] = {{"scene", R::kFile},
                                          {"fog end", R::kReal},
                                          {"flare size", R::kReal},
                                          {"fog density", R::kReal}};
inline constexpr ParamMeaning kSceneSettings[] = {
    {"wireframe", R::kFlag},   {"clear colour", R::kColor}, {"fog colour", R::kColor},
    {"fog start", R::kNumber}, {"specular", R::kFlag},      {"fog mode", R::kNumber}};

inline constexpr EffectKind kEffects[] = {
    {"DeformTarget", kDeformTarget, {}},
    {"Fade", kFade, {}},
    {"Image", kImage, {}},
    {"Scanlines", kDuration, {}},
    {"Scene", kScene, kSceneSettings},
    {"Scroll", kScroll, {}},
    {"ThickGrid", kDuration, {}},
};

}  // namespace record_kinds

inline constexpr std::span<const CommandKind> kCommandKinds = record_kinds::kCommands;
inline constexpr std::span<const EffectKind> kEffectKinds = record_kinds::kEffects;

// Types 0 to the highest in the table are in range; those without a row have no command.
inline constexpr std::int32_t kCommandTypeCount =
    std::max_element(record_kinds::kCommands, std::end(record_kinds::kCommands),
                     [](const CommandKind& a, const CommandKind& b) { return a.type < b.type; })
        ->type +
    1;

// The row of a type or a text name; none for a kind not in the table.
const CommandKind* FindCommandKind(std::int32_t type);
const CommandKind* FindCommandKind(std::string_view name);
// The text name of a type, or empty for a type without a row.
inline std::string_view CommandName(std::int32_t type) {
  const CommandKind* kind = FindCommandKind(type);
  return kind == nullptr ? std::string_view() : kind->name;
}
const EffectKind* FindEffectKind(std::string_view name);
// The setting `param` changes in an effect, by its number; none when the effect ignores it.
const ParamMeaning* FindEffectSetting(const EffectKind& effect, std::int32_t number);
// The command names in table order, "music, effect, ...", for messages.
std::string_view CommandNameList();
// The names of the table's commands and effects, in table order.
std::span<const std::string_view> CommandNames();
std::span<const std::string_view> EffectNames();
