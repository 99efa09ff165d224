#include "platform/sound/sdl_sound_library.h"

#include <sndfile.h>

#include <algorithm>

namespace {

constexpr int kOutputChannels = 2;
constexpr std::uint32_t kOutputRate = 44100;

class SdlAudioLock {
 public:
  explicit SdlAudioLock(SDL_AudioDeviceID device) : device_(device) {
    if (device_ != 0) SDL_LockAudioDevice(device_);
  }
  ~SdlAudioLock() {
    if (device_ != 0) SDL_UnlockAudioDevice(device_);
  }

 private:
  SDL_AudioDeviceID device_;
};

constexpr sf_count_t kBlockFrames = 65536;

// Decodes a file into 44 100 Hz 16-bit stereo, keeping at most two of its channels, block by
// block through SDL's resampler, so that besides the result only one block is ever held: a
// piece of music decoded whole to floats took four times its output at its peak.
bool DecodeToOutput(const std::string& file, std::vector<std::int16_t>& out) {
  SF_INFO info{};
  SNDFILE* sound = sf_open(file.c_str(), SFM_READ, &info);
  if (sound == nullptr) return false;
  const int channels = std::min(info.channels, kOutputChannels);
  SDL_AudioStream* stream =
      channels > 0 ? SDL_NewAudioStream(AUDIO_F32SYS, static_cast<Uint8>(channels), info.samplerate,
                                        AUDIO_S16SYS, kOutputChannels, kOutputRate)
                   : nullptr;
  bool ok = stream != nullptr;
  auto drain = [&] {
    const int available = SDL_AudioStreamAvailable(stream);
    if (available <= 0) return;
    const std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(available) / sizeof(std::int16_t));
    const int got = SDL_AudioStreamGet(stream, out.data() + at, available);
    out.resize(at + static_cast<std::size_t>(std::max(got, 0)) / sizeof(std::int16_t));
  };
  if (ok) {
    // The resampled length, with room for the resampler's rounding, so the result never grows
    // by doubling.
    const auto frames = static_cast<std::uint64_t>(info.frames) * kOutputRate /
                        static_cast<std::uint64_t>(info.samplerate);
    out.reserve(static_cast<std::size_t>(frames + kBlockFrames) * kOutputChannels);
  }
  std::vector<float> block(static_cast<std::size_t>(kBlockFrames) *
                           static_cast<std::size_t>(std::max(info.channels, 1)));
  sf_count_t total = 0;
  while (ok) {
    const sf_count_t read = sf_readf_float(sound, block.data(), kBlockFrames);
    if (read <= 0) break;
    total += read;
    // Drops the channels past the second in place: no write overtakes its read.
    for (sf_count_t frame = 0; frame < read; ++frame) {
      for (int c = 0; c < channels; ++c) {
        block[static_cast<std::size_t>(frame * channels + c)] =
            block[static_cast<std::size_t>(frame * info.channels + c)];
      }
    }
    ok = SDL_AudioStreamPut(stream, block.data(),
                            static_cast<int>(read * channels * sizeof(float))) == 0;
    drain();
  }
  ok = ok && total > 0 && SDL_AudioStreamFlush(stream) == 0;
  if (ok) drain();
  if (stream) SDL_FreeAudioStream(stream);
  sf_close(sound);
  return ok;
}

}  // namespace

SoundLibrary& SoundLibrary::Instance() {
  static SdlSoundLibrary library;
  return library;
}

SdlSoundLibrary::~SdlSoundLibrary() { Free(); }

bool SdlSoundLibrary::Init(int device, std::uint32_t frequency, std::uint32_t /*flags*/) {
  // The output never touches the system volume, so there is nothing to leave alone.
  if (device_ != 0 || device != kDefaultDevice) return false;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec wanted{};
  wanted.freq = static_cast<int>(frequency);
  wanted.format = AUDIO_S16SYS;
  wanted.channels = kOutputChannels;
  wanted.samples = 1024;
  wanted.callback = &SdlSoundLibrary::Callback;
  wanted.userdata = this;
  SDL_AudioSpec obtained{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
  if (device_ == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  bufferFrames_ = obtained.samples;
  rate_ = static_cast<std::uint32_t>(obtained.freq);
  lastCallbackTime_ = SDL_GetPerformanceCounter();
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

bool SdlSoundLibrary::Start() {
  if (device_ == 0) return false;
  {
    const SdlAudioLock lock(device_);
    if (paused_) lastCallbackTime_ += SDL_GetPerformanceCounter() - pausedAt_;
    paused_ = false;
  }
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

bool SdlSoundLibrary::Pause() {
  if (device_ == 0) return false;
  SDL_PauseAudioDevice(device_, 1);
  const SdlAudioLock lock(device_);
  if (!paused_) pausedAt_ = SDL_GetPerformanceCounter();
  paused_ = true;
  return true;
}

SoundLibrary::Handle SdlSoundLibrary::SampleLoad(const std::string& file,
                                                 std::uint32_t maxPlaybacks) {
  if (device_ == 0 || maxPlaybacks == 0) return 0;
  Sample sample{.frames = {}, .maxPlaybacks = maxPlaybacks};
  if (!DecodeToOutput(file, sample.frames)) return 0;
  const SdlAudioLock lock(device_);
  const Handle handle = nextHandle_++;
  samples_.emplace(handle, std::move(sample));
  return handle;
}

SoundLibrary::Handle SdlSoundLibrary::SamplePlay(Handle sample) {
  const SdlAudioLock lock(device_);
  const auto found = samples_.find(sample);
  if (found == samples_.end()) return 0;
  const auto playing =
      std::count_if(channels_.begin(), channels_.end(),
                    [sample](const auto& channel) { return channel.second.sample == sample; });
  if (static_cast<std::uint32_t>(playing) >= found->second.maxPlaybacks) return 0;
  const Handle handle = nextHandle_++;
  channels_[handle] = Channel{.sample = sample, .startFrame = mixedFrames_};
  return handle;
}

std::uint64_t SdlSoundLibrary::HeardFrames() const {
  const Uint64 now = paused_ ? pausedAt_ : SDL_GetPerformanceCounter();
  const std::uint64_t sinceCallback =
      (now - lastCallbackTime_) * rate_ / SDL_GetPerformanceFrequency();
  const std::uint64_t heard =
      lastCallbackFrames_ + std::min<std::uint64_t>(sinceCallback, bufferFrames_);
  return heard > bufferFrames_ ? heard - bufferFrames_ : 0;
}

std::uint64_t SdlSoundLibrary::ChannelGetPosition(Handle channel) {
  const SdlAudioLock lock(device_);
  const auto found = channels_.find(channel);
  if (found == channels_.end()) return kNoPosition;
  const auto played = static_cast<std::int64_t>(HeardFrames() - found->second.startFrame);
  return static_cast<std::uint64_t>(std::max<std::int64_t>(played, 0)) * kOutputChannels *
         sizeof(std::int16_t);
}

bool SdlSoundLibrary::ChannelSetPosition(Handle channel, std::uint64_t position) {
  const SdlAudioLock lock(device_);
  const auto found = channels_.find(channel);
  if (found == channels_.end()) return false;
  found->second.startFrame = mixedFrames_ - position / (kOutputChannels * sizeof(std::int16_t));
  return true;
}

bool SdlSoundLibrary::SampleStop(Handle sample) {
  const SdlAudioLock lock(device_);
  return std::erase_if(channels_, [sample](const auto& channel) {
           return channel.second.sample == sample;
         }) > 0;
}

bool SdlSoundLibrary::SampleFree(Handle sample) {
  SampleStop(sample);
  const SdlAudioLock lock(device_);
  return samples_.erase(sample) > 0;
}

bool SdlSoundLibrary::Free() {
  if (device_ == 0) return false;
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  device_ = 0;
  channels_.clear();
  samples_.clear();
  mixedFrames_ = lastCallbackFrames_ = 0;
  paused_ = false;
  return true;
}

void SdlSoundLibrary::Callback(void* self, Uint8* stream, int length) {
  auto* library = static_cast<SdlSoundLibrary*>(self);
  const auto frames = static_cast<std::uint32_t>(length) / (kOutputChannels * sizeof(std::int16_t));
  library->Mix(reinterpret_cast<std::int16_t*>(stream), frames);
}

void SdlSoundLibrary::Mix(std::int16_t* out, std::uint32_t frames) {
  std::fill(out, out + frames * kOutputChannels, std::int16_t{0});
  for (const auto& [handle, channel] : channels_) {
    const auto& data = samples_.at(channel.sample).frames;
    const std::uint64_t from = (mixedFrames_ - channel.startFrame) * kOutputChannels;
    for (std::uint64_t i = 0; i < std::uint64_t{frames} * kOutputChannels && from + i < data.size();
         ++i) {
      out[i] = static_cast<std::int16_t>(std::clamp(out[i] + data[from + i], -32768, 32767));
    }
  }
  lastCallbackFrames_ = mixedFrames_;
  lastCallbackTime_ = SDL_GetPerformanceCounter();
  mixedFrames_ += frames;
}
