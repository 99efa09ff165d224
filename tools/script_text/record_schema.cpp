/*
 * Holds fixed tables that name the parameters of commands and effects and give their roles, with
 * lookups over them. A command's list is found by using its type as an index, an effect's by
 * comparing names, and a setting by using its number as an index into the effect's list. The order
 * of entries therefore carries meaning. The spans and names handed out point into static data, so
 * callers may keep them.
 */
#include "tools/script_text/record_schema.h"

#include <array>

namespace {

using R = ParamRole;

constexpr ParamMeaning kMusic[] = {{"offset", R::kMilliseconds}, {"file", R::kFile}};
constexpr ParamMeaning kEffect[] = {
    {"name", R::kName}, {"origin", R::kMilliseconds}, {"layer", R::kLayer}, {"target", R::kSlot}};
constexpr ParamMeaning kShow[] = {{"layer", R::kLayer}, {"visible", R::kFlag}};
constexpr ParamMeaning kAutoClear[] = {{"target", R::kSlot}, {"clear", R::kFlag}};
constexpr ParamMeaning kTargetCreate[] = {
    {"target", R::kSlot}, {"width", R::kNumber}, {"height", R::kNumber}};
constexpr ParamMeaning kTargetRelease[] = {{"target", R::kSlot}};
constexpr ParamMeaning kTargetSet[] = {{"layer", R::kLayer}, {"target", R::kSlot}};
constexpr ParamMeaning kParam[] = {
    {"layer", R::kLayer}, {"setting", R::kNumber}, {"value", R::kNumber}};

// Indexed by command type, so type 6 finds kTargetRelease, and type 0 has an empty list. The name
// table in command_names.cpp follows the same order and has to change along with this one.
const std::array<std::span<const ParamMeaning>, 9> kCommands = {std::span<const ParamMeaning>{},
                                                                kMusic,
                                                                kEffect,
                                                                kShow,
                                                                kAutoClear,
                                                                kTargetCreate,
                                                                kTargetRelease,
                                                                kTargetSet,
                                                                kParam};

constexpr ParamMeaning kDeformTarget[] = {{"source", R::kSlot}, {"duration", R::kMilliseconds}};
constexpr ParamMeaning kFade[] = {
    {"colour", R::kColor}, {"reverse", R::kFlag}, {"duration", R::kMilliseconds}};
constexpr ParamMeaning kImage[] = {{"picture", R::kTexture}, {"duration", R::kMilliseconds}};
// Shared by two effects that take nothing but a duration, so a change here alters both.
constexpr ParamMeaning kDuration[] = {{"duration", R::kMilliseconds}};
constexpr ParamMeaning kScroll[] = {
    {"text", R::kFile}, {"speed", R::kNumber}, {"unused", R::kIgnored}};
constexpr ParamMeaning kScene[] = {{"scene", R::kFile},
                                   {"fog end", R::kReal},
                                   {"flare size", R::kReal},
                                   {"fog density", R::kReal}};

struct EffectSchema {
  std::string_view name;
  std::span<const ParamMeaning> params;
  std::span<const ParamMeaning> settings;  // by number
};

// A setting's number is its place in this list, so number 3 is "fog start". An entry put in the
// middle would shift the numbers of those behind it.
constexpr ParamMeaning kSceneSettings[] = {{"wireframe", R::kFlag},   {"clear colour", R::kColor},
                                           {"fog colour", R::kColor}, {"fog start", R::kNumber},
                                           {"specular", R::kFlag},    {"fog mode", R::kNumber}};

constexpr EffectSchema kEffects[] = {
    {"DeformTarget", kDeformTarget, {}},
    {"Fade", kFade, {}},
    {"Image", kImage, {}},
    {"Scanlines", kDuration, {}},
    {"Scene", kScene, kSceneSettings},
    {"Scroll", kScroll, {}},
    {"ThickGrid", kDuration, {}},
};

// Compares the whole name, case included, so "fade" does not find "Fade". The result is null for
// an unknown name and otherwise points into kEffects.
const EffectSchema* Find(std::string_view effect) {
  for (const EffectSchema& schema : kEffects) {
    if (schema.name == effect) return &schema;
  }
  return nullptr;
}

}  // namespace

std::span<const ParamMeaning> CommandParams(std::int32_t type) {
  if (type < 0 || static_cast<std::size_t>(type) >= kCommands.size()) return {};
  return kCommands[static_cast<std::size_t>(type)];
}

// No value means an unknown effect, which callers can tell apart from a known effect with an empty
// list.
std::optional<std::span<const ParamMeaning>> EffectParams(std::string_view effect) {
  const EffectSchema* schema = Find(effect);
  if (schema == nullptr) return std::nullopt;
  return schema->params;
}

// An effect with an empty settings list, such as Fade, fails the range test for every number, so
// it needs no case of its own.
std::optional<ParamMeaning> EffectSetting(std::string_view effect, std::int32_t number) {
  const EffectSchema* schema = Find(effect);
  if (schema == nullptr || number < 0 ||
      static_cast<std::size_t>(number) >= schema->settings.size())
    return std::nullopt;
  return schema->settings[static_cast<std::size_t>(number)];
}
