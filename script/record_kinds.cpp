/*
 * Finds rows of the command and effect tables and lists their names. Each lookup by type or name
 * walks its table from the start and returns a pointer into it, or null when no row matches. The
 * name lists are built on the first call and then kept, so the views handed out stay valid.
 */
#include "script/record_kinds.h"

#include <string>
#include <vector>

const CommandKind* FindCommandKind(std::int32_t type) {
  for (const CommandKind& kind : kCommandKinds) {
    if (kind.type == type) return &kind;
  }
  return nullptr;
}

const CommandKind* FindCommandKind(std::string_view name) {
  for (const CommandKind& kind : kCommandKinds) {
    if (kind.name == name) return &kind;
  }
  return nullptr;
}

const EffectKind* FindEffectKind(std::string_view name) {
  for (const EffectKind& kind : kEffectKinds) {
    if (kind.name == name) return &kind;
  }
  return nullptr;
}

const ParamMeaning* FindEffectSetting(const EffectKind& effect, std::int32_t number) {
  // Scene has six settings, so 0 to 5 find a row and 6 finds none; Fade has an empty list, so
  // every number gives null.
  if (number < 0 || static_cast<std::size_t>(number) >= effect.settings.size()) return nullptr;
  return &effect.settings[static_cast<std::size_t>(number)];
}

std::span<const std::string_view> CommandNames() {
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> list;
    for (const CommandKind& kind : kCommandKinds) list.push_back(kind.name);
    return list;
  }();
  return names;
}

std::span<const std::string_view> EffectNames() {
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> list;
    for (const EffectKind& kind : kEffectKinds) list.push_back(kind.name);
    return list;
  }();
  return names;
}

std::string_view CommandNameList() {
  static const std::string list = [] {
    std::string names;
    for (const CommandKind& kind : kCommandKinds) {
      // The separator goes before every name but the first, so none trails.
      if (!names.empty()) names += ", ";
      names += kind.name;
    }
    return names;
  }();
  return list;
}
