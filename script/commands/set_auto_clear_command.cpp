// Type 4: switches the automatic clear of a render target.
#include "script/command_registry.h"
#include "script/commands/command_params.h"
#include "stage/render_targets.h"

namespace {

class SetAutoClearCommand final : public Command {
 public:
  explicit SetAutoClearCommand(const ParamList& params)
      : slot_(ParamAt(params, 0).integer), on_(ParamAt(params, 1).integer != 0) {}
  void Execute() override { RenderTargets::Instance().SetAutoClear(static_cast<UINT>(slot_), on_); }

 private:
  std::int32_t slot_;
  bool on_;
};

const CommandFactoryFor<SetAutoClearCommand> factory;
const RegisterCommand registration(4, factory);

}  // namespace
