// Type 6: releases an off-screen render target; its slot stays in the table, empty.
#include "script/command_registry.h"
#include "script/commands/command_params.h"
#include "stage/render_targets.h"

namespace {

class ReleaseTargetCommand final : public Command {
 public:
  explicit ReleaseTargetCommand(const ParamList& params) : slot_(ParamAt(params, 0).integer) {}
  void Execute() override { RenderTargets::Instance().Release(static_cast<UINT>(slot_)); }

 private:
  std::int32_t slot_;
};

const CommandFactoryFor<ReleaseTargetCommand> factory;
const RegisterCommand registration(6, factory);

}  // namespace
