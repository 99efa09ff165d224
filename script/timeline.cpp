#include "script/timeline.h"

#include "archive/archive.h"
#include "script/record_walk.h"

void Timeline::Load() {
  ByteBuffer script;
  Archive::LoadFile("demo.script", script);
  Decode(script, CommandRegistry::Instance());
}

void Timeline::Decode(std::span<const std::uint8_t> script, const CommandRegistry& registry) {
  RecordWalk walk(script);
  while (const auto record = walk.Next()) {
    if (auto command = registry.Create(record->body)) commands_.push_back(std::move(command));
  }
}

void Timeline::RunDue(std::int32_t now) {
  while (cursor_ < commands_.size() && commands_[cursor_]->start <= now) {
    commands_[cursor_++]->Execute();
  }
}
