#include "platform/sound/sound_file_stream.h"

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace {

// Samples of one block, whatever the file's channel count: 4096 frames of stereo.
constexpr std::size_t kBlockSamples = 8192;

// The file's descriptor when it is a regular file. O_NONBLOCK keeps a named pipe from holding
// the open until something writes to it.
int OpenRegularFile(const std::string& file) {
  const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (descriptor < 0) return -1;
  struct stat status {};
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(descriptor);
    return -1;
  }
  return descriptor;
}

}  // namespace

std::unique_ptr<SoundFileStream> SoundFileStream::Open(const std::string& file) {
  const int descriptor = OpenRegularFile(file);
  if (descriptor < 0) return nullptr;
  SF_INFO info{};
  // libsndfile owns the descriptor from here on, and closes it when the open fails too.
  SNDFILE* sound = sf_open_fd(descriptor, SFM_READ, &info, SF_TRUE);
  if (sound == nullptr) return nullptr;
  if (info.channels <= 0 || info.samplerate <= 0 || info.samplerate > kMaxRate) {
    sf_close(sound);
    return nullptr;
  }
  return std::unique_ptr<SoundFileStream>(
      new SoundFileStream(sound, info.channels, info.samplerate));
}

SoundFileStream::SoundFileStream(SNDFILE* file, int channels, int rate)
    : file_(file),
      channels_(channels),
      resampler_(std::min(channels, kOutputChannels), static_cast<std::uint32_t>(rate)),
      blockFrames_(std::max<std::size_t>(1, kBlockSamples / static_cast<std::size_t>(channels))),
      block_(blockFrames_ * static_cast<std::size_t>(channels)) {}

SoundFileStream::~SoundFileStream() { sf_close(file_); }

std::uint32_t SoundFileStream::Read(std::int16_t* out, std::uint32_t frames) {
  std::uint32_t made = 0;
  while (true) {
    made += resampler_.Get(out + std::size_t{made} * kOutputChannels, frames - made);
    if (made == frames || resampler_.Finished()) return made;
    Feed();
  }
}

void SoundFileStream::Seek(std::uint64_t frame) {
  const std::uint64_t from = resampler_.Restart(frame);
  // libsndfile refuses a frame past the end: the sound is over there.
  if (sf_seek(file_, static_cast<sf_count_t>(from), SEEK_SET) < 0) resampler_.End();
}

void SoundFileStream::Feed() {
  const sf_count_t read =
      sf_readf_float(file_, block_.data(), static_cast<sf_count_t>(blockFrames_));
  if (read <= 0) {
    resampler_.End();
    return;
  }
  const int channels = std::min(channels_, kOutputChannels);
  // Drops the channels past the second in place: no write overtakes its read.
  for (sf_count_t frame = 0; frame < read; ++frame) {
    for (int c = 0; c < channels; ++c) {
      block_[static_cast<std::size_t>(frame * channels + c)] =
          block_[static_cast<std::size_t>(frame * channels_ + c)];
    }
  }
  resampler_.Put(block_.data(), static_cast<std::size_t>(read));
}
