/*
 * Maps effect type names to factories and makes effects through them. Register fills the map;
 * Create goes through Find, and Unnamed compares the names with the record table. The map copies
 * the names but only points at the factories.
 */
#include "script/effect_registry.h"

#include "script/record_kinds.h"

EffectRegistry& EffectRegistry::Instance() {
  // Built on the first call, so registrations from static initialisers work whichever source file
  // is initialised first.
  static EffectRegistry registry;
  return registry;
}

void EffectRegistry::Register(std::string_view name, const EffectFactory& factory) {
  factories_.insert_or_assign(std::string(name), &factory);
}

std::vector<std::string> EffectRegistry::Names() const {
  std::vector<std::string> names;
  for (const auto& [name, factory] : factories_) names.push_back(name);
  return names;
}

std::vector<std::string> EffectRegistry::Unnamed() const {
  std::vector<std::string> names;
  for (const auto& [name, factory] : factories_) {
    if (FindEffectKind(name) == nullptr) names.push_back(name);
  }
  return names;
}

const EffectFactory* EffectRegistry::Find(std::string_view name) const {
  const auto found = factories_.find(name);
  return found == factories_.end() ? nullptr : found->second;
}

std::unique_ptr<Effect> EffectRegistry::Create(std::string_view name, const ParamList& params,
                                               std::int32_t origin,
                                               const ShowServices& services) const {
  const EffectFactory* factory = Find(name);
  if (factory == nullptr) return nullptr;
  auto effect = factory->Create(params, services);
  // Factories are not handed the origin, so an effect's constructor cannot rely on it.
  if (effect) effect->origin = origin;
  return effect;
}
