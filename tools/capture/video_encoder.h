#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/capture/child_process.h"
#include "tools/capture/ffmpeg_command.h"
#include "tools/capture/frame_sink.h"
#include "tools/capture/pending_file.h"
#include "tools/capture/timeline_outline.h"

// Encodes the pictures into a video file with its music through an ffmpeg process, fed raw
// pictures through a pipe. ffmpeg writes a temporary file beside the video that becomes the
// video only when ffmpeg has ended well; otherwise it is removed.
class VideoEncoder final : public FrameSink {
 public:
  // ffmpeg: the program's path; start: the show time of the first picture.
  VideoEncoder(const std::string& ffmpeg, const std::string& path, VideoFormat format,
               const std::vector<MusicSpan>& music, std::int32_t start);
  void Write(const FramePixels& pixels, std::int32_t time) override;
  void Finish() override;

 private:
  [[noreturn]] void Failed();

  VideoFormat format_;
  // Declared before the process, so that the process has ended before the file is removed.
  PendingFile file_;
  ChildProcess ffmpeg_;
  std::uint64_t pictures_ = 0;
};
