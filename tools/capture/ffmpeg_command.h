#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/capture/timeline_outline.h"

struct VideoFormat {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int fps = 0;
};

// The argument vector of an ffmpeg that reads raw pictures of this format from its standard
// input and writes them to output, with the music mixed in: H.264 in yuv420p at constant
// quality 18 (preset medium) and AAC at 192 kbit/s, which every video player plays.
// Pictures start at show time start; music (whose files are paths ffmpeg can open) is placed as
// the player's clock hears it, silence is added where none plays, and the sound ends with the
// pictures. Without music the output has no sound. Files are given with ffmpeg's "file:"
// protocol, so that no name is read as another protocol or as standard input.
std::vector<std::string> FfmpegCommand(const std::string& program, VideoFormat format,
                                       const std::vector<MusicSpan>& music, std::int32_t start,
                                       const std::string& output);
