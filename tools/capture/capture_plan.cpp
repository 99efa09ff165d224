/*
 * Merges a regular grid of frame times with the times asked for; Advance alone moves the current
 * time, and it goes strictly forward.
 */
#include "tools/capture/capture_plan.h"

#include <algorithm>
#include <limits>

// First() reads fps_, at_ and from_, so current_ must stay declared after them.
CapturePlan::CapturePlan(int fps, std::set<std::int32_t> at, std::optional<std::int32_t> from,
                         std::optional<std::int32_t> to)
    : fps_(fps), at_(std::move(at)), from_(from), to_(to), current_(First()) {}

// Multiplying first keeps rounding from adding up: 30 fps gives 33, 66, 100.
std::int32_t CapturePlan::Step(std::int64_t index) const {
  const std::int64_t time = index * 1000 / fps_;
  return static_cast<std::int32_t>(
      std::min<std::int64_t>(time, std::numeric_limits<std::int32_t>::max()));
}

void CapturePlan::Advance() {
  while (Step(step_) <= current_) ++step_;
  std::int32_t next = Step(step_);
  const auto at = at_.upper_bound(current_);
  // At 50 fps with 30 asked for, 20 is followed by 30, then 40.
  if (at != at_.end()) next = std::min(next, *at);
  current_ = next;
}

bool CapturePlan::Writes(std::int32_t time) const {
  if (!at_.empty()) return at_.count(time) > 0;
  if (from_ || to_)
    return time >= from_.value_or(0) &&
           time <= to_.value_or(std::numeric_limits<std::int32_t>::max());
  return true;
}

std::int32_t CapturePlan::First() const {
  if (!at_.empty()) return *at_.begin();
  // The first step at or after --from: step i lies at i * 1000 / fps rounded down.
  const std::int64_t from = from_.value_or(0);
  // At 30 fps, from 50 gives index 2, which is 66.
  return Step((from * fps_ + 999) / 1000);
}

std::optional<std::int32_t> CapturePlan::Last() const {
  if (!at_.empty()) return *at_.rbegin();
  return to_;
}

bool CapturePlan::Done() const {
  const auto last = Last();
  return last && current_ > *last;
}
