// Type 1: starts the music file, whose start is the given show time.
#include <string>

#include "script/command_registry.h"
#include "script/commands/command_params.h"
#include "stage/music.h"

namespace {

class PlayMusicCommand final : public Command {
 public:
  explicit PlayMusicCommand(const ParamList& params)
      : offset_(ParamAt(params, 0).integer), file_(NameOf(ParamAt(params, 1))) {}
  // Without sound the show runs silent on the counter clock.
  void Execute() override { Music::Instance().Play(file_, offset_); }

 private:
  std::int32_t offset_;
  std::string file_;
};

const CommandFactoryFor<PlayMusicCommand> factory;
const RegisterCommand registration(1, factory);

}  // namespace
