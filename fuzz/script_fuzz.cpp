// Decodes arbitrary bytes as demo.script, and checks that every file decompiles to a text that
// compiles back into the same bytes.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

#include "script/command_registry.h"
#include "script/record_kinds.h"
#include "script/timeline.h"
#include "tools/script_text/script_compiler.h"
#include "tools/script_text/script_decompiler.h"

namespace {

class ParamKeeper : public Command {
 public:
  explicit ParamKeeper(ParamList params) : params_(std::move(params)) {}
  void Execute() override {}

 private:
  ParamList params_;
};

// Keeps every list it is given, so that each parameter is built and copied.
class KeepingFactory : public CommandFactory {
 public:
  std::unique_ptr<Command> Create(const ParamList& params, const ShowServices&) const override {
    return std::make_unique<ParamKeeper>(params);
  }
};

const CommandRegistry& EveryType() {
  static const KeepingFactory factory;
  static const CommandRegistry registry = [] {
    CommandRegistry all;
    for (std::int32_t type = 0; type < kCommandTypeCount; ++type) all.Register(type, factory);
    return all;
  }();
  return registry;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> script(data, size);
  Timeline timeline;
  timeline.Decode(script, EveryType(), {});
  timeline.RunDue(0);

  const auto again = CompileScript(DecompileScript(script, EveryType()), "fuzz");
  if (!std::equal(again.begin(), again.end(), script.begin(), script.end())) std::abort();
  return 0;
}
