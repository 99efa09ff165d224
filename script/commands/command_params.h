#pragma once

#include <memory>

#include "script/command.h"
#include "script/param.h"

// The factory of a command type whose command reads its own fields from the parameters and
// keeps the services it uses.
template <class CommandType>
class CommandFactoryFor final : public CommandFactory {
 public:
  std::unique_ptr<Command> Create(const ParamList& params,
                                  const ShowServices& services) const override {
    return std::make_unique<CommandType>(params, services);
  }
};
