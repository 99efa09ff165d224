// Makes an off-screen render target and selects it.
#include "script/command_registry.h"
#include "script/commands/command_params.h"
#include "script/record_kinds.h"
#include "stage/render_targets.h"

namespace {

// Takes slot, width and height from parameters 0, 1 and 2 at load, so Execute needs no record.
class CreateTargetCommand final : public Command {
 public:
  CreateTargetCommand(const ParamList& params, const ShowServices& services)
      : targets_(*services.targets),
        slot_(ParamAt(params, 0).integer),
        width_(ParamAt(params, 1).integer),
        height_(ParamAt(params, 2).integer) {}
  void Execute() override {
    targets_.Create(static_cast<UINT>(slot_), width_, height_);
    // Follows Create so that it selects the target just made, not what the slot held before.
    targets_.Select(static_cast<UINT>(slot_), 0);
  }

 private:
  RenderTargets& targets_;
  std::int32_t slot_;
  std::int32_t width_;
  std::int32_t height_;
};

// Defined ahead of the registration, which stores this object's address in the registry.
const CommandFactoryFor<CreateTargetCommand> factory;
const RegisterCommand registration(command_type::kCreateTarget, factory);

}  // namespace
