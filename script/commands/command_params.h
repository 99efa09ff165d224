#pragma once

#include <cstddef>
#include <memory>

#include "script/command.h"
#include "script/param.h"

// The parameter at a position, or a default one (0, empty text) when the record is shorter:
// a parameter list is never read beyond its end.
inline const Param& ParamAt(const ParamList& params, std::size_t position) {
  static const Param missing;
  return position < params.size() ? params[position] : missing;
}

// The factory of a command type whose command reads its own fields from the parameters.
template <class CommandType>
class CommandFactoryFor final : public CommandFactory {
 public:
  std::unique_ptr<Command> Create(const ParamList& params) const override {
    return std::make_unique<CommandType>(params);
  }
};
