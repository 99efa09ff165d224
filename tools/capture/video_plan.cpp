#include "tools/capture/video_plan.h"

#include <algorithm>
#include <limits>

#include "tools/capture/capture_plan.h"

VideoPlan::VideoPlan(int fps, std::optional<std::int32_t> from, std::optional<std::int32_t> to,
                     std::vector<MusicSpan> music, SoundTrack& track)
    : fps_(fps),
      to_(to),
      music_(std::move(music)),
      track_(track),
      start_(CapturePlan(fps, {}, from, to).First()) {
  Anchor(start_);
  // The seek has run the commands due by the start: the last music among them plays from where
  // the clock stands, or from its beginning when its offset lies ahead, where the clock goes.
  if (const auto due = DueBy(start_)) {
    const MusicSpan& music = music_[*due];
    const std::int64_t into = std::max<std::int64_t>(std::int64_t{start_} - music.offset, 0);
    if (track_.Play(music.file, static_cast<std::uint64_t>(into) * SoundTrack::kRate / 1000)) {
      Anchor(static_cast<std::int32_t>(music.offset + into));
    }
  }
}

std::optional<std::size_t> VideoPlan::DueBy(std::int32_t t) {
  std::optional<std::size_t> due;
  while (nextMusic_ < music_.size() && music_[nextMusic_].from <= t) due = nextMusic_++;
  return due;
}

std::int32_t VideoPlan::Now() {
  if (read_) return current_;
  read_ = true;
  const std::int32_t before = current_;
  if (const auto due = DueBy(before)) {
    const MusicSpan& music = music_[*due];
    if (track_.Play(music.file, 0)) Anchor(music.offset);
  }
  return before;
}

void VideoPlan::Advance() {
  ++pass_;
  read_ = false;
  const std::int64_t time = anchorTime_ + (pass_ - anchorPass_) * 1000 / fps_;
  current_ = static_cast<std::int32_t>(
      std::min<std::int64_t>(time, std::numeric_limits<std::int32_t>::max()));
}
