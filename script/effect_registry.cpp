/*
 * Maps type names to factory addresses, which Register stores and Create looks up through Find.
 */
#include "script/effect_registry.h"

EffectRegistry& EffectRegistry::Instance() {
  // Built on the first call, so registrations from static initialisers work in whatever order the
  // files are initialised.
  static EffectRegistry registry;
  return registry;
}

void EffectRegistry::Register(std::string_view name, const EffectFactory& factory) {
  factories_.insert_or_assign(std::string(name), &factory);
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
  // Set after the factory returns, so an effect's constructor cannot rely on its origin.
  if (effect) effect->origin = origin;
  return effect;
}
