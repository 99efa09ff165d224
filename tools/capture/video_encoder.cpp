/*
 * Streams pictures to ffmpeg, which writes under the temporary name that file_ holds, so file_ has
 * to be constructed before the command line is built. Finish ends the stream and renames the file
 * only after exit status 0. Every failure throws before that rename, which leaves the removal to
 * file_'s destructor.
 */
#include "tools/capture/video_encoder.h"

#include <stdexcept>

VideoEncoder::VideoEncoder(const std::string& ffmpeg, const std::string& path, VideoFormat format,
                           const std::vector<MusicSpan>& music, std::int32_t start)
    : format_(format),
      file_(path),
      ffmpeg_(FfmpegCommand(ffmpeg, format, music, start, file_.temporary())) {}

// The times are the plan's steps, one every 1 / fps seconds, which ffmpeg counts itself.
void VideoEncoder::Write(const FramePixels& pixels, std::int32_t) {
  // The raw stream has no marks between pictures, so one of another size would shift all that
  // follow.
  if (pixels.width != format_.width || pixels.height != format_.height) {
    throw std::runtime_error("the drawn picture is not " + std::to_string(format_.width) + "x" +
                             std::to_string(format_.height) + "; " + file_.path() +
                             " was not written");
  }
  const std::size_t row = std::size_t{pixels.width} * 4;
  // Rows without padding go out in one write: at width 640 that means a pitch of 2560 bytes.
  if (static_cast<std::size_t>(pixels.pitch) == row) {
    if (!ffmpeg_.Write({pixels.bits, row * pixels.height})) Failed();
  } else {
    // Otherwise the padding is left out, since ffmpeg would read it as pixels.
    for (std::uint32_t y = 0; y < pixels.height; ++y) {
      if (!ffmpeg_.Write({pixels.bits + std::ptrdiff_t{pixels.pitch} * y, row})) Failed();
    }
  }
  ++pictures_;
}

void VideoEncoder::Finish() {
  if (pictures_ == 0) {
    throw std::runtime_error("no picture of the show lies in the span asked for; " + file_.path() +
                             " was not written");
  }
  if (ffmpeg_.Wait() != 0) Failed();
  file_.Commit();
}

void VideoEncoder::Failed() {
  throw std::runtime_error("ffmpeg failed (exit status " + std::to_string(ffmpeg_.Wait()) + "); " +
                           file_.path() + " was not written");
}
