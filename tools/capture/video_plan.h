#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "tools/capture/capture_steps.h"
#include "tools/capture/sound_track.h"
#include "tools/capture/timeline_outline.h"

// The pictures of a video, one every 1 / fps seconds of the viewer's time, at the show times the
// player's clock gives them: the clock follows the music, so when a music command runs, the
// time jumps to its offset (back, replaying times already shown, or ahead, past times never
// shown) and goes on with the music from there. The first reading of a pass is the time the
// pass's due commands run at; a music command among them starts its file on the sound track,
// and the second reading, which the picture is drawn at, is the music's. A file the player
// plays nothing for moves no time: the earlier music stops and the clock runs on.
// The video starts at the first step at or after --from, which the show is brought to by a
// seek, with the music there as the seek leaves it; it ends with the show, or before the first
// picture past --to.
class VideoPlan final : public CaptureSteps {
 public:
  VideoPlan(int fps, std::optional<std::int32_t> from, std::optional<std::int32_t> to,
            std::vector<MusicSpan> music, SoundTrack& track);

  std::int32_t Now() override;
  std::int32_t current() const override { return current_; }
  void Advance() override;
  bool Writes(std::int32_t time) const override { return !to_ || time <= *to_; }
  bool Done() const override { return to_ && current_ > *to_; }
  std::optional<std::int32_t> Last() const override { return to_; }
  // The time the show is brought to before the first pass.
  std::int32_t start() const { return start_; }

 private:
  // The last of the music commands not run yet that are due by time t, which are all run.
  std::optional<std::size_t> DueBy(std::int32_t t);
  void Anchor(std::int32_t time) {
    anchorPass_ = pass_;
    anchorTime_ = time;
    current_ = time;
  }

  int fps_;
  std::optional<std::int32_t> to_;
  std::vector<MusicSpan> music_;
  SoundTrack& track_;
  std::int32_t start_;
  std::size_t nextMusic_ = 0;
  std::int64_t pass_ = 0;
  bool read_ = false;  // whether the pass's first reading has been taken
  std::int64_t anchorPass_ = 0;
  std::int32_t anchorTime_ = 0;
  std::int32_t current_ = 0;
};
