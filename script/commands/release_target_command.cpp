// Releases an off-screen render target; its slot stays in the table, empty.
#include "script/command_registry.h"
#include "script/commands/command_params.h"
#include "script/record_kinds.h"
#include "stage/render_targets.h"

namespace {

class ReleaseTargetCommand final : public Command {
 public:
  // The slot is settled at load, and a record without parameters means slot 0.
  ReleaseTargetCommand(const ParamList& params, const ShowServices& services)
      : targets_(*services.targets), slot_(ParamAt(params, 0).integer) {}
  // The cast drops the sign before Release sees the number: a slot of -1 arrives as 4294967295.
  void Execute() override { targets_.Release(static_cast<UINT>(slot_)); }

 private:
  RenderTargets& targets_;
  std::int32_t slot_;
};

const CommandFactoryFor<ReleaseTargetCommand> factory;
const RegisterCommand registration(command_type::kReleaseTarget, factory);

}  // namespace
