#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/capture/child_process.h"
#include "tools/capture/ffmpeg_command.h"
#include "tools/capture/frame_sink.h"
#include "tools/capture/pending_file.h"
#include "tools/capture/pipe_writer.h"
#include "tools/capture/sound_track.h"

// The programs a video is made with.
struct VideoPrograms {
  std::string ffmpeg;   // encodes
  std::string ffprobe;  // checks what was written
};

// Encodes the pictures into a video file with their sound through an ffmpeg process, fed raw
// pictures and raw sound through pipes, each written on a thread of its own so that the next
// picture is drawn while ffmpeg takes the last. ffmpeg writes a temporary file beside the video
// that becomes the video only when ffmpeg has ended well, said nothing of an error, and the
// file reads back as a video of every picture; otherwise it is removed.
class VideoEncoder final : public FrameSink {
 public:
  // track: where the sound comes from, a picture's worth with each picture; null for a video
  // without sound.
  VideoEncoder(const VideoPrograms& programs, const std::string& path, VideoFormat format,
               SoundTrack* track);
  ~VideoEncoder() override;
  void Write(const FramePixels& pixels, std::int32_t time) override;
  void Finish() override;

 private:
  [[noreturn]] void Failed(const std::string& why);
  // Why the written file is not a whole video of the pictures, or empty when it is.
  std::string CheckWritten();
  // What ffmpeg said last, with the temporary file called by the video's name.
  std::string Said(const std::string& text) const;

  VideoPrograms programs_;
  VideoFormat format_;
  SoundTrack* track_;
  // Declared before the process, so that the process has ended before the file is removed.
  PendingFile file_;
  ChildProcess ffmpeg_;
  std::unique_ptr<PipeWriter> pictures_, sound_;
  std::uint64_t written_ = 0;
  std::vector<std::int16_t> samples_;
};
