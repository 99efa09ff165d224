#include "script/timeline.h"

#include "archive/archive.h"
#include "script/record_walk.h"
#include "script/show_budget.h"

void Timeline::Load(const ShowServices& services) {
  ByteBuffer script;
  services.archive->Load("demo.script", script);
  Decode(script, CommandRegistry::Instance(), services);
}

void Timeline::Decode(std::span<const std::uint8_t> script, const CommandRegistry& registry,
                      const ShowServices& services) {
  // Counted before anything is made, so that a script of millions of records costs a walk.
  ShowBudget::CheckScript(script);
  ShowBudget budget;
  ShowServices budgeted = services;
  budgeted.budget = &budget;
  RecordWalk walk(script);
  while (const auto record = walk.Next()) {
    if (auto command = registry.Create(record->body, budgeted)) {
      commands_.push_back(std::move(command));
    }
  }
}

void Timeline::RunDue(std::int32_t now) {
  while (cursor_ < commands_.size() && commands_[cursor_]->start <= now) {
    commands_[cursor_++]->Execute();
  }
}
