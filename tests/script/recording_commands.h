#pragma once

#include <memory>
#include <string>
#include <vector>

#include "script/command.h"
#include "script/param.h"

// Commands for decoder and timeline tests: each factory remembers the parameter lists it was
// given, and its commands note their name in a shared log when they run.
struct CommandLog {
  std::vector<ParamList> created;
  std::vector<std::string> executed;
};

class LoggedCommand : public Command {
 public:
  LoggedCommand(CommandLog& log, std::string name) : log_(log), name_(std::move(name)) {}
  void Execute() override { log_.executed.push_back(name_); }

 private:
  CommandLog& log_;
  std::string name_;
};

// Names its commands by the text of their first parameter.
class RecordingFactory : public CommandFactory {
 public:
  explicit RecordingFactory(CommandLog& log, std::string tag = "")
      : log_(log), tag_(std::move(tag)) {}
  std::unique_ptr<Command> Create(const ParamList& params, const ShowServices&) const override {
    log_.created.push_back(params);
    return std::make_unique<LoggedCommand>(log_, tag_ + (params.empty() ? "" : params[0].text));
  }

 private:
  CommandLog& log_;
  std::string tag_;
};
