// Starts the music file, whose start is the given show time.
#include <string>

#include "script/command_registry.h"
#include "script/commands/command_params.h"
#include "script/record_kinds.h"
#include "stage/music.h"

namespace {

class PlayMusicCommand final : public Command {
 public:
  PlayMusicCommand(const ParamList& params, const ShowServices& services)
      : music_(*services.music),
        offset_(ParamAt(params, 0).integer),
        file_(NameOf(ParamAt(params, 1))) {}
  // Without sound the show runs silent on the counter clock.
  void Execute() override { music_.Play(file_, offset_); }

 private:
  Music& music_;
  std::int32_t offset_;
  std::string file_;
};

const CommandFactoryFor<PlayMusicCommand> factory;
const RegisterCommand registration(command_type::kPlayMusic, factory);

}  // namespace
