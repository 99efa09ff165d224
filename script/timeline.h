#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "script/command.h"
#include "script/command_registry.h"

// The show's commands in file order (not sorted by time) and the cursor at the next one to
// run. Commands stay until the timeline is destroyed; none runs twice.
class Timeline {
 public:
  // Reads "demo.script" from the show's archive with the player's registry, making the commands
  // on the show's services. No such file gives an empty timeline; a failure of the archive or of
  // a factory passes through, as does the user's Esc (LoadInterrupted).
  void Load(const ShowServices& services);
  // Appends one command per accepted record of a script held in memory. A script past the
  // show's budget (ShowBudget) throws BudgetExceeded before any command is made. With a display
  // among the services its window's events are read as the commands are made: Esc and closing
  // the window throw LoadInterrupted.
  void Decode(std::span<const std::uint8_t> script, const CommandRegistry& registry,
              const ShowServices& services);

  // Runs, in list order, every command from the cursor on that is due at now (signed
  // comparison); stops at the first one that is not.
  void RunDue(std::int32_t now);
  bool Finished() const { return cursor_ == commands_.size(); }
  // The start of the command at the cursor, the next to run; none once all have run.
  std::optional<std::int32_t> NextStart() const;

 private:
  std::vector<std::unique_ptr<Command>> commands_;
  std::size_t cursor_ = 0;
};
