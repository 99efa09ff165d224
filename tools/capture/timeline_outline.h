#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// One stretch of the show's sound: the music file that a music command starts, heard from the
// time the command runs until a later music command replaces it. While it plays the player's
// clock follows it, so show time t hears the file's position t - offset.
struct MusicSpan {
  std::string file;  // as the command names it, relative to the show's folder
  std::int32_t offset = 0;
  std::int32_t from = 0;
  std::optional<std::int32_t> until;  // none: to the end of the show

  // The show time from which the span is heard: the later of the command's time and its
  // offset. Where the offset lies after that time, the player's clock jumps ahead and nothing
  // is heard in between. Where it lies before, the player shows those times again with the
  // music; a capture, drawing each time once, cannot, and starts the music where the clock
  // then stands.
  std::int32_t HeardFrom() const;
};

// What a capture needs to know of a script before it plays it: when its commands run and the
// music they start. A command runs once every command before it in the file has run (the
// timeline runs them in file order), so its time is the latest start up to it, and at least 0.
struct TimelineOutline {
  std::vector<MusicSpan> music;
  std::int32_t lastCommand = 0;  // the time the last command runs
};

TimelineOutline ReadTimelineOutline(std::span<const std::uint8_t> script);
