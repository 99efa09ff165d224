// Sets a numbered parameter of a layer's effect.
#include "script/command_registry.h"
#include "script/commands/command_params.h"
#include "script/commands/layer_effect.h"
#include "script/record_kinds.h"

namespace {

class SetEffectParamCommand final : public Command {
 public:
  // All three values are taken by their integer view: a stored real 2.7 arrives as 2, a missing
  // value as 0.
  SetEffectParamCommand(const ParamList& params, const ShowServices& services)
      : layers_(*services.layers),
        layer_(ParamAt(params, 0).integer),
        number_(ParamAt(params, 1).integer),
        value_(ParamAt(params, 2).integer) {}
  void Execute() override {
    // The layer is looked up when the command runs, not when it is decoded, because earlier
    // commands may have changed its effect by then.
    if (Effect* effect = LayerEffect(layers_, layer_)) effect->SetParam(number_, value_);
  }

 private:
  LayerTable& layers_;
  std::int32_t layer_;
  std::int32_t number_;
  std::int32_t value_;
};

const CommandFactoryFor<SetEffectParamCommand> factory;
const RegisterCommand registration(command_type::kSetEffectParam, factory);

}  // namespace
