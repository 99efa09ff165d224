#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "script/effect.h"

// Effect factories by type name, matched byte for byte (case-sensitive). The player's registry
// is filled by static initialisers of the effect types (RegisterEffect); tests make registries
// of their own.
class EffectRegistry {
 public:
  static EffectRegistry& Instance();

  // A later registration under the same name replaces the earlier one. The factory must
  // outlive the registry (static factory objects do).
  void Register(std::string_view name, const EffectFactory& factory);
  const EffectFactory* Find(std::string_view name) const;
  // Every registered name, in byte order.
  std::vector<std::string> Names() const;
  // The registered names that have no row in the record table: the tools could not name their
  // parameters.
  std::vector<std::string> Unnamed() const;

  // The effect of that type made from params, with its origin set; none when the name is not
  // registered or its factory made nothing.
  std::unique_ptr<Effect> Create(std::string_view name, const ParamList& params,
                                 std::int32_t origin, const ShowServices& services) const;

 private:
  std::map<std::string, const EffectFactory*, std::less<>> factories_;
};

// Registers an effect type in the player's registry; one static object per effect type.
struct RegisterEffect {
  RegisterEffect(std::string_view name, const EffectFactory& factory) {
    EffectRegistry::Instance().Register(name, factory);
  }
};
