#include "platform/sound/sound_file_stream.h"

#include <SDL.h>
#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace {

// Samples of one block, whatever the file's channel count: 4096 frames of stereo.
constexpr std::size_t kBlockSamples = 8192;
constexpr int kBytesPerOutputFrame = SoundFileStream::kOutputChannels * sizeof(std::int16_t);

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
  SDL_AudioStream* resampler = nullptr;
  if (info.channels > 0 && info.samplerate > 0 && info.samplerate <= kMaxRate) {
    resampler = SDL_NewAudioStream(AUDIO_F32SYS,
                                   static_cast<Uint8>(std::min(info.channels, kOutputChannels)),
                                   info.samplerate, AUDIO_S16SYS, kOutputChannels, kOutputRate);
  }
  if (resampler == nullptr) {
    sf_close(sound);
    return nullptr;
  }
  return std::unique_ptr<SoundFileStream>(
      new SoundFileStream(sound, info.channels, info.samplerate, resampler));
}

SoundFileStream::SoundFileStream(SNDFILE* file, int channels, int rate, SDL_AudioStream* resampler)
    : file_(file),
      channels_(channels),
      rate_(rate),
      resampler_(resampler),
      blockFrames_(std::max<std::size_t>(1, kBlockSamples / static_cast<std::size_t>(channels))),
      block_(blockFrames_ * static_cast<std::size_t>(channels)) {}

SoundFileStream::~SoundFileStream() {
  SDL_FreeAudioStream(resampler_);
  sf_close(file_);
}

std::uint32_t SoundFileStream::Read(std::int16_t* out, std::uint32_t frames) {
  const int wanted = static_cast<int>(frames) * kBytesPerOutputFrame;
  while (!ended_ && SDL_AudioStreamAvailable(resampler_) < wanted) Feed();
  std::uint32_t asked = frames;
  // The silence that pushed the resampler's last frames out is not the file's.
  if (ended_) {
    asked = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(asked, length_ > produced_ ? length_ - produced_ : 0));
  }
  const int got =
      SDL_AudioStreamGet(resampler_, out, static_cast<int>(asked) * kBytesPerOutputFrame);
  const auto made = got > 0 ? static_cast<std::uint32_t>(got / kBytesPerOutputFrame) : 0;
  produced_ += made;
  return made;
}

void SoundFileStream::Seek(std::uint64_t frame) {
  SDL_AudioStreamClear(resampler_);
  const auto fileFrame =
      static_cast<sf_count_t>(frame * static_cast<std::uint64_t>(rate_) / kOutputRate);
  produced_ = frame;
  // libsndfile refuses a frame past the end: the sound is over there.
  ended_ = sf_seek(file_, fileFrame, SEEK_SET) < 0;
  decoded_ = ended_ ? 0 : static_cast<std::uint64_t>(fileFrame);
  length_ = ended_ ? frame : 0;
}

void SoundFileStream::Feed() {
  const sf_count_t read =
      sf_readf_float(file_, block_.data(), static_cast<sf_count_t>(blockFrames_));
  const int channels = std::min(channels_, kOutputChannels);
  // Drops the channels past the second in place: no write overtakes its read.
  for (sf_count_t frame = 0; frame < read; ++frame) {
    for (int c = 0; c < channels; ++c) {
      block_[static_cast<std::size_t>(frame * channels + c)] =
          block_[static_cast<std::size_t>(frame * channels_ + c)];
    }
  }
  if (read > 0 && Put(static_cast<std::size_t>(read))) {
    decoded_ += static_cast<std::uint64_t>(read);
    return;
  }
  // SDL's resampler holds back the frames its filter still needs to look ahead at, even when
  // flushed: silence pushes them out, a block or an eighth of a second of it, whichever is longer
  // (the filter reaches further the more the rate comes down). The output ends where the file's
  // sound ends at the output's rate.
  std::fill(block_.begin(), block_.end(), 0.0f);
  const auto padding = std::max<std::uint64_t>(blockFrames_, static_cast<std::uint64_t>(rate_) / 8);
  for (std::uint64_t put = 0; put < padding; put += blockFrames_) Put(blockFrames_);
  SDL_AudioStreamFlush(resampler_);
  length_ = decoded_ * kOutputRate / static_cast<std::uint64_t>(rate_);
  ended_ = true;
}

bool SoundFileStream::Put(std::size_t frames) {
  const int channels = std::min(channels_, kOutputChannels);
  return SDL_AudioStreamPut(
             resampler_, block_.data(),
             static_cast<int>(frames * static_cast<std::size_t>(channels) * sizeof(float))) == 0;
}
