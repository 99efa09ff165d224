// Shows or hides a layer, whether or not it holds an effect.
#include "script/command_registry.h"
#include "script/commands/command_params.h"
#include "script/layer.h"
#include "script/record_kinds.h"

namespace {

class ShowLayerCommand final : public Command {
 public:
  ShowLayerCommand(const ParamList& params, const ShowServices& services)
      : layers_(*services.layers),
        layer_(ParamAt(params, 0).integer),
        visible_(ParamAt(params, 1).integer != 0) {}
  // A layer number outside the table addresses nothing.
  void Execute() override {
    if (LayerTable::Valid(layer_)) layers_[static_cast<std::size_t>(layer_)].visible = visible_;
  }

 private:
  LayerTable& layers_;
  std::int32_t layer_;
  bool visible_;
};

const CommandFactoryFor<ShowLayerCommand> factory;
const RegisterCommand registration(command_type::kShowLayer, factory);

}  // namespace
