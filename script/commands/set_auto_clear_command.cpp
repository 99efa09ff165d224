// Switches the automatic clear of a render target.
#include "script/command_registry.h"
#include "script/commands/command_params.h"
#include "script/record_kinds.h"
#include "stage/render_targets.h"

namespace {

// Keeps only what Execute needs: a reference to the target table and the values already read from
// the record.
class SetAutoClearCommand final : public Command {
 public:
  // A record that ends after the slot reads the missing flag as 0, which switches the clear off.
  SetAutoClearCommand(const ParamList& params, const ShowServices& services)
      : targets_(*services.targets),
        slot_(ParamAt(params, 0).integer),
        on_(ParamAt(params, 1).integer != 0) {}
  void Execute() override { targets_.SetAutoClear(static_cast<UINT>(slot_), on_); }

 private:
  RenderTargets& targets_;
  std::int32_t slot_;
  bool on_;
};

const CommandFactoryFor<SetAutoClearCommand> factory;
const RegisterCommand registration(command_type::kSetAutoClear, factory);

}  // namespace
