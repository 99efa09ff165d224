// Moves a layer's effect to another render target from its next frame on.
#include "script/command_registry.h"
#include "script/commands/command_params.h"
#include "script/commands/layer_effect.h"
#include "script/record_kinds.h"

namespace {

class SetTargetCommand final : public Command {
 public:
  // A record without a second parameter gives slot 0, the back buffer.
  SetTargetCommand(const ParamList& params, const ShowServices& services)
      : layers_(*services.layers),
        layer_(ParamAt(params, 0).integer),
        slot_(ParamAt(params, 1).integer) {}
  void Execute() override {
    // The slot is kept in the effect, not in the layer, so an effect installed there later brings
    // its own target. Without an effect the command changes nothing.
    if (Effect* effect = LayerEffect(layers_, layer_)) effect->target = slot_;
  }

 private:
  LayerTable& layers_;
  std::int32_t layer_;
  std::int32_t slot_;
};

const CommandFactoryFor<SetTargetCommand> factory;
const RegisterCommand registration(command_type::kSetTarget, factory);

}  // namespace
