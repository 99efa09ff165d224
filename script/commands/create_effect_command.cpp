/*
 * Builds a script's effect while the script loads and hands it to its layer when the command runs,
 * so an unknown effect name fails the load, not the running show.
 */
#include "script/commands/create_effect_command.h"

#include <string>

#include "archive/load_failure.h"
#include "base/printable.h"
#include "script/command_registry.h"

namespace {

// kOwnParams is also the number of fixed parameters, 4: a record of 6 passes its last 2 to the
// effect.
enum Position : std::size_t { kName, kOrigin, kLayer, kTarget, kOwnParams };

const CreateEffectFactory factory(EffectRegistry::Instance());
const RegisterCommand registration(CreateEffectCommand::kType, factory);

}  // namespace

void CreateEffectCommand::Execute() {
  // kInert is -1, which the cast below would turn into a huge index.
  if (layer == kInert) return;
  layers_[static_cast<std::size_t>(layer)].Install(std::move(effect));
}

std::unique_ptr<Command> CreateEffectFactory::Create(const ParamList& params,
                                                     const ShowServices& services) const {
  LayerTable& layers = *services.layers;
  if (params.size() < kOwnParams || !LayerTable::Valid(params[kLayer].integer)) {
    return std::make_unique<CreateEffectCommand>(layers, CreateEffectCommand::kInert, nullptr);
  }
  const std::string_view name = NameOf(params[kName]);
  const ParamList own(params.begin() + kOwnParams, params.end());
  auto effect = effects_.Create(name, own, params[kOrigin].integer, services);
  if (!effect) throw LoadFailure("Unsupported effect \"" + Printable(name) + "\"");
  effect->target = params[kTarget].integer;
  return std::make_unique<CreateEffectCommand>(layers, params[kLayer].integer, std::move(effect));
}
