#pragma once

#include <cstdint>
#include <memory>

#include "script/param.h"
#include "script/show_services.h"

// A timeline command. Each type keeps the parameter values it needs as fields of its own,
// copied out of the record's ParamList by its factory.
class Command {
 public:
  virtual ~Command() = default;
  virtual void Execute() = 0;

  // Demo-clock milliseconds at which the command becomes due; set by the registry.
  std::int32_t start = 0;
};

// Makes the command of one type from a record's parameters, on the services of the show being
// loaded. May throw LoadFailure, which ends the load of the script.
class CommandFactory {
 public:
  virtual ~CommandFactory() = default;
  virtual std::unique_ptr<Command> Create(const ParamList& params,
                                          const ShowServices& services) const = 0;
};
