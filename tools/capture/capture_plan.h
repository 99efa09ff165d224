#pragma once

#include <cstdint>
#include <optional>
#include <set>

#include "tools/capture/capture_steps.h"

// Which show times a capture renders and which of them it writes. It starts at the first time
// to write, which the show is brought to by a seek, and goes on in steps of 1000 / fps
// milliseconds and every time asked for with --at, which the clock also stops at exactly. The
// frames between two times asked for are drawn, as the player draws them: device state that an
// effect leaves behind (a scene's lights) carries from frame to frame. With --at, those times
// are written; with --from and --to, every rendered time in that span; with neither, every
// step. Both readings of a pass give its time.
class CapturePlan final : public CaptureSteps {
 public:
  CapturePlan(int fps, std::set<std::int32_t> at, std::optional<std::int32_t> from,
              std::optional<std::int32_t> to);

  std::int32_t Now() override { return current_; }
  std::int32_t current() const override { return current_; }
  void Advance() override;
  bool Writes(std::int32_t time) const override;
  bool Done() const override;
  std::optional<std::int32_t> Last() const override;
  // The first time written.
  std::int32_t First() const;

 private:
  std::int32_t Step(std::int64_t index) const;

  int fps_;
  std::set<std::int32_t> at_;
  std::optional<std::int32_t> from_, to_;
  std::int64_t step_ = 0;
  std::int32_t current_;
};
