#pragma once

#include <cstdint>
#include <memory>

#include "script/command.h"
#include "script/effect.h"
#include "script/effect_registry.h"
#include "script/layer.h"
#include "script/record_kinds.h"

// Installs an effect, created while the script loads, in a layer.
class CreateEffectCommand : public Command {
 public:
  static constexpr std::int32_t kType = command_type::kCreateEffect;
  static constexpr std::int32_t kInert = -1;

  CreateEffectCommand(LayerTable& layers, std::int32_t layer, std::unique_ptr<Effect> effect)
      : layer(layer), effect(std::move(effect)), layers_(layers) {}

  // Moves the effect into its layer, destroying what the layer held, and makes it active.
  void Execute() override;

  std::int32_t layer;              // index into the layer table, or kInert
  std::unique_ptr<Effect> effect;  // until the command runs

 private:
  LayerTable& layers_;
};

// Parameters by position: 0 the effect type name (text), 1 its origin, 2 the layer, 3 its
// render target (integers), then the effect's own, handed to its factory from position 0 on.
// A record whose layer is not one of the table's, or that has fewer than these four
// parameters, gives an inert command: no effect is made and the name is not looked up. A name
// with no factory, or a factory that makes nothing, fails the load with
// "Unsupported effect "<name>"". The effect is made on the same services, and installed in
// their layer table.
class CreateEffectFactory : public CommandFactory {
 public:
  explicit CreateEffectFactory(const EffectRegistry& effects) : effects_(effects) {}

  std::unique_ptr<Command> Create(const ParamList& params,
                                  const ShowServices& services) const override;

 private:
  const EffectRegistry& effects_;
};
