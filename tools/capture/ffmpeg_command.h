#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct VideoFormat {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int fps = 0;
};

// The argument vector of an ffmpeg that reads raw pictures of this format from its standard
// input and, with sound, 44 100 Hz 16-bit stereo from descriptor 3, and writes them to output:
// H.264 in yuv420p at constant quality 18 (preset medium) and AAC at 192 kbit/s, which every
// video player plays. Without sound the output has none. Any error ends ffmpeg with a failure
// (-xerror), a trailer it cannot write included. The output is given with ffmpeg's "file:"
// protocol, so that no name is read as another protocol or as standard input.
std::vector<std::string> FfmpegCommand(const std::string& program, VideoFormat format, bool sound,
                                       const std::string& output);
