#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// A music command: the file it starts when it runs, at the first time the timeline reaches
// `from`, and the offset: while the file plays the player's clock follows it, so that show time
// t hears the file's position t - offset, and the clock jumps to the offset when it starts.
struct MusicSpan {
  std::string file;  // as the command names it, relative to the show's folder
  std::int32_t offset = 0;
  std::int32_t from = 0;
};

// What a capture needs to know of a script before it plays it: when its commands run and the
// music they start. A command runs once every command before it in the file has run (the
// timeline runs them in file order), so its time is the latest start up to it, and at least 0.
struct TimelineOutline {
  std::vector<MusicSpan> music;
  std::int32_t lastCommand = 0;  // the time the last command runs
};

TimelineOutline ReadTimelineOutline(std::span<const std::uint8_t> script);
