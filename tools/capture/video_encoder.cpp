#include "tools/capture/video_encoder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "base/printable.h"

namespace {

// Pictures that wait for ffmpeg while the next are drawn: enough to ride out the encoder's
// uneven pace, few enough to hold little memory (3.7 MB each at 1280 x 720).
constexpr std::size_t kPicturesAhead = 4;
// Sound is written a picture's worth at a time and may run ahead of the pictures.
constexpr std::size_t kSoundAhead = 64;

// The last line of a text that has something on it.
std::string LastLine(const std::string& text) {
  std::size_t end = text.find_last_not_of("\r\n ");
  if (end == std::string::npos) return {};
  const std::size_t start = text.find_last_of('\n', end);
  return text.substr(start == std::string::npos ? 0 : start + 1,
                     end + 1 - (start == std::string::npos ? 0 : start + 1));
}

}  // namespace

VideoEncoder::VideoEncoder(const VideoPrograms& programs, const std::string& path,
                           VideoFormat format, SoundTrack* track)
    : programs_(programs),
      format_(format),
      track_(track),
      file_(path),
      ffmpeg_(FfmpegCommand(programs.ffmpeg, format, track != nullptr, file_.temporary()),
              track != nullptr ? 1 : 0) {
  // Deeper pipes let ffmpeg take a whole picture at once, and the sound run ahead, where the
  // system allows it.
  for (std::size_t i = 0; i < (track_ ? 2u : 1u); ++i)
    ::fcntl(ffmpeg_.input(i), F_SETPIPE_SZ, 1 << 20);
  pictures_ = std::make_unique<PipeWriter>(ffmpeg_.input(0), kPicturesAhead);
  if (track_) sound_ = std::make_unique<PipeWriter>(ffmpeg_.input(1), kSoundAhead);
}

VideoEncoder::~VideoEncoder() {
  // Given up: ffmpeg is ended so that no writer waits on it.
  if (pictures_) ffmpeg_.Kill();
}

// The times are those of the pictures, one every 1 / fps seconds, which ffmpeg counts itself.
void VideoEncoder::Write(const FramePixels& pixels, std::int32_t) {
  if (pixels.width != format_.width || pixels.height != format_.height) {
    throw std::runtime_error("the drawn picture is not " + std::to_string(format_.width) + "x" +
                             std::to_string(format_.height) + "; " + file_.path() +
                             " was not written");
  }
  if (track_) {
    // The sound from this picture to the next, counted so that n pictures hold exactly
    // n / fps seconds of it.
    const auto frameAt = [this](std::uint64_t picture) {
      return picture * SoundTrack::kRate / static_cast<std::uint64_t>(format_.fps);
    };
    samples_.clear();
    track_->Take(static_cast<std::uint32_t>(frameAt(written_ + 1) - frameAt(written_)), samples_);
    std::vector<std::uint8_t> bytes = sound_->Buffer();
    const auto* from = reinterpret_cast<const std::uint8_t*>(samples_.data());
    bytes.assign(from, from + samples_.size() * sizeof(std::int16_t));
    if (!sound_->Put(std::move(bytes))) Failed("");
  }
  const std::size_t row = std::size_t{pixels.width} * 4;
  std::vector<std::uint8_t> picture = pictures_->Buffer();
  picture.resize(row * pixels.height);
  for (std::uint32_t y = 0; y < pixels.height; ++y) {
    std::memcpy(picture.data() + row * y, pixels.bits + std::ptrdiff_t{pixels.pitch} * y, row);
  }
  if (!pictures_->Put(std::move(picture))) Failed("");
  ++written_;
}

void VideoEncoder::Finish() {
  if (written_ == 0) {
    throw std::runtime_error("no picture of the show lies in the span asked for; " + file_.path() +
                             " was not written");
  }
  // Both, whatever the first gives: neither writer may be left waiting on ffmpeg.
  const bool picturesFed = pictures_->Finish();
  const bool fed = (!sound_ || sound_->Finish()) && picturesFed;
  pictures_.reset();
  sound_.reset();
  const int status = ffmpeg_.Wait();
  const std::string said = LastLine(ffmpeg_.errors());
  if (status != 0 || !fed) {
    Failed("ffmpeg failed (exit status " + std::to_string(status) + ")" +
           (said.empty() ? "" : ": " + Said(said)));
  }
  // Debian's ffmpeg has ended well after a trailer it could not write.
  if (!said.empty()) Failed("ffmpeg failed: " + Said(said));
  if (const std::string damage = CheckWritten(); !damage.empty()) Failed(damage);
  file_.Commit();
}

std::string VideoEncoder::CheckWritten() {
  // What the system still holds back reaches the disk first, so that its failure is seen.
  const int descriptor = ::open(file_.temporary().c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0 || ::fsync(descriptor) != 0) {
    const std::string reason = std::strerror(errno);
    if (descriptor >= 0) ::close(descriptor);
    return "cannot write it: " + reason;
  }
  ::close(descriptor);
  ChildProcess probe({programs_.ffprobe, "-v", "error", "-show_entries", "format=duration", "-of",
                      "default=noprint_wrappers=1:nokey=1", "file:" + file_.temporary()},
                     0, true);
  const int status = probe.Wait();
  const std::string said = LastLine(probe.errors());
  char* end = nullptr;
  const double seconds = std::strtod(said.c_str(), &end);
  const double expected = static_cast<double>(written_) / format_.fps;
  if (status != 0 || said.empty() || *end != '\0' || seconds < expected - 1.0 / format_.fps) {
    return "what ffmpeg wrote is not a whole video" + (said.empty() ? "" : ": " + Said(said));
  }
  return {};
}

std::string VideoEncoder::Said(const std::string& text) const {
  std::string said = text;
  for (const std::string& name : {"file:" + file_.temporary(), file_.temporary()}) {
    for (std::size_t at; (at = said.find(name)) != std::string::npos;) {
      said.replace(at, name.size(), file_.path());
    }
  }
  return Printable(said);
}

void VideoEncoder::Failed(const std::string& why) {
  if (why.empty()) {
    // A pipe that no longer takes anything: ffmpeg has ended, and says why.
    pictures_.reset();
    sound_.reset();
    const int status = ffmpeg_.Wait();
    const std::string said = LastLine(ffmpeg_.errors());
    Failed("ffmpeg failed (exit status " + std::to_string(status) + ")" +
           (said.empty() ? "" : ": " + Said(said)));
  }
  throw std::runtime_error(why + "; " + file_.path() + " was not written");
}
