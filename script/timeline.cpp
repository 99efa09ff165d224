/*
 * Turns the script into a command list at load, then plays it with a cursor that only moves
 * forward.
 */
#include "script/timeline.h"

#include "archive/archive.h"
#include "script/record_walk.h"

void Timeline::Load(const ShowServices& services) {
  ByteBuffer script;
  services.archive->Load("demo.script", script);
  Decode(script, CommandRegistry::Instance(), services);
}

void Timeline::Decode(std::span<const std::uint8_t> script, const CommandRegistry& registry,
                      const ShowServices& services) {
  RecordWalk walk(script);
  while (const auto record = walk.Next()) {
    if (auto command = registry.Create(record->body, services)) {
      commands_.push_back(std::move(command));
    }
  }
}

void Timeline::RunDue(std::int32_t now) {
  // A later command blocks those behind it: with starts 100, 300, 200 and now at 250, only the
  // first runs.
  while (cursor_ < commands_.size() && commands_[cursor_]->start <= now) {
    commands_[cursor_++]->Execute();
  }
}
