#include "script/timeline.h"

#include <chrono>

#include "archive/archive.h"
#include "script/record_walk.h"
#include "script/show_budget.h"
#include "stage/display.h"

namespace {

// The window's events, read while the commands are made (scenes and texts take their time), so
// that Esc and closing the window end the load there too. Read every 10 ms, as reading them
// asks the window system each time.
class WindowEventReading {
 public:
  explicit WindowEventReading(Display* display) : display_(display) { Now(); }
  void WhenDue() {
    if (std::chrono::steady_clock::now() >= next_) Now();
  }
  void Now() {
    if (display_ == nullptr) return;
    display_->ReadEventsWhileLoading();
    next_ = std::chrono::steady_clock::now() + std::chrono::milliseconds(10);
  }

 private:
  Display* display_;
  std::chrono::steady_clock::time_point next_{};
};

}  // namespace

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
  WindowEventReading events(services.display);
  RecordWalk walk(script);
  while (const auto record = walk.Next()) {
    if (auto command = registry.Create(record->body, budgeted)) {
      commands_.push_back(std::move(command));
    }
    events.WhenDue();
  }
  events.Now();
}

std::optional<std::int32_t> Timeline::NextStart() const {
  if (Finished()) return std::nullopt;
  return commands_[cursor_]->start;
}

void Timeline::RunDue(std::int32_t now) {
  // A later command blocks those behind it: with starts 100, 300, 200 and now at 250, only the
  // first runs.
  while (cursor_ < commands_.size() && commands_[cursor_]->start <= now) {
    commands_[cursor_++]->Execute();
  }
}
