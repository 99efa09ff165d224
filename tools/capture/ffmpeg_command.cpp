#include "tools/capture/ffmpeg_command.h"

std::vector<std::string> FfmpegCommand(const std::string& program, VideoFormat format, bool sound,
                                       const std::string& output) {
  std::vector<std::string> command = {
      program, "-hide_banner", "-loglevel", "error", "-xerror", "-nostdin",
      // The inputs' formats are given: reading ahead to guess them would have ffmpeg wait for
      // seconds of one input while the other, fed in step with it, waits for ffmpeg.
      "-probesize", "32", "-analyzeduration", "0", "-f", "rawvideo", "-pixel_format", "bgr0",
      "-video_size", std::to_string(format.width) + "x" + std::to_string(format.height),
      "-framerate", std::to_string(format.fps), "-i", "pipe:0"};
  if (sound) {
    command.insert(command.end(), {"-probesize", "32", "-analyzeduration", "0", "-f", "s16le",
                                   "-sample_rate", "44100", "-channels", "2", "-i", "pipe:3"});
  }
  command.insert(command.end(), {"-map", "0:v", "-c:v", "libx264", "-preset", "medium", "-crf",
                                 "18", "-pix_fmt", "yuv420p"});
  if (sound) command.insert(command.end(), {"-map", "1:a", "-c:a", "aac", "-b:a", "192k"});
  command.insert(command.end(), {"-y", "file:" + output});
  return command;
}
