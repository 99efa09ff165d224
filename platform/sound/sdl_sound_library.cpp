/*
 * Mixes sound-file streams into SDL's output buffer and works out from frame counts and a clock
 * how much of each has been heard. Init opens the device, StreamCreateFile adds a stream to the
 * map, and StreamPlay marks it for Mix, which SDL runs through Callback. Mix also leaves the frame
 * total and the time of its run, from which HeardFrames, and so ChannelGetPosition, reckon.
 * Methods that touch the streams while the device runs hold its lock, as the callback shares them.
 */
#include "platform/sound/sdl_sound_library.h"

#include <dlfcn.h>

#include <algorithm>

namespace {

constexpr int kOutputChannels = SoundFileStream::kOutputChannels;

// Holds off SDL's callback for as long as the object lives. Device 0 means none is open, so there
// is no callback to hold off.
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

// ALSA's library writes every failure of its configuration to standard error, eight lines on a
// machine without a sound card when SDL tries it; the show then runs silent, as it should, and
// the user needs none of them. SDL loads the library itself: the same library, loaded here first,
// is given a handler that drops them. Without ALSA there is nothing to quiet.
extern "C" void DropAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

void QuietAlsa() {
  static const bool quieted = [] {
    void* alsa = ::dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (alsa == nullptr) return false;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    const auto set = reinterpret_cast<SetHandler>(::dlsym(alsa, "snd_lib_error_set_handler"));
    if (set != nullptr) set(&DropAlsaMessage);
    return true;  // the library stays loaded, and its handler with it
  }();
  static_cast<void>(quieted);
}

}  // namespace

SoundLibrary& SoundLibrary::Instance() {
  static SdlSoundLibrary library;
  return library;
}

// The device has to close before the members go, as its callback uses them.
SdlSoundLibrary::~SdlSoundLibrary() { Free(); }

bool SdlSoundLibrary::Init(int device, std::uint32_t frequency, std::uint32_t /*flags*/) {
  // The output never touches the system volume, so there is nothing to leave alone.
  if (device_ != 0 || device != kDefaultDevice) return false;
  QuietAlsa();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec wanted{};
  wanted.freq = static_cast<int>(frequency);
  wanted.format = AUDIO_S16SYS;
  wanted.channels = kOutputChannels;
  wanted.samples = 1024;
  wanted.callback = &SdlSoundLibrary::Callback;
  wanted.userdata = this;
  SDL_AudioSpec obtained{};
  // No changes are allowed, so SDL converts where the hardware differs and the callback still
  // fills 16-bit stereo at the wanted rate.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
  if (device_ == 0) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  bufferFrames_ = obtained.samples;
  decoded_.resize(std::size_t{bufferFrames_} * kOutputChannels);
  rate_ = static_cast<std::uint32_t>(obtained.freq);
  lastCallbackTime_ = SDL_GetPerformanceCounter();
  // SDL opens a device paused; it is let run last, once the callback's buffer and clock are set.
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

bool SdlSoundLibrary::Start() {
  if (device_ == 0) return false;
  {
    const SdlAudioLock lock(device_);
    // Takes the pause out of the clock: with a callback at tick 100, a pause at 110 and a start at
    // 500, the callback's time becomes 490, still 10 ticks ago. Done before the device runs, or a
    // new callback's time would be shifted too.
    if (paused_) lastCallbackTime_ += SDL_GetPerformanceCounter() - pausedAt_;
    paused_ = false;
  }
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

bool SdlSoundLibrary::Pause() {
  if (device_ == 0) return false;
  // Stopped first, so that no callback comes later than pausedAt_, which would wrap the difference
  // in HeardFrames.
  SDL_PauseAudioDevice(device_, 1);
  const SdlAudioLock lock(device_);
  if (!paused_) pausedAt_ = SDL_GetPerformanceCounter();
  paused_ = true;
  return true;
}

SoundLibrary::Handle SdlSoundLibrary::StreamCreateFile(const std::string& file) {
  if (device_ == 0) return 0;
  // Opened outside the lock, so that slow file access does not hold up the callback.
  auto sound = SoundFileStream::Open(file);
  if (!sound) return 0;
  const SdlAudioLock lock(device_);
  const Handle handle = nextHandle_++;
  streams_.emplace(handle, Stream{.sound = std::move(sound)});
  return handle;
}

bool SdlSoundLibrary::StreamPlay(Handle stream) {
  const SdlAudioLock lock(device_);
  const auto found = streams_.find(stream);
  if (found == streams_.end() || found->second.state != StreamState::Ready) return false;
  found->second.state = StreamState::Playing;
  found->second.startFrame = mixedFrames_;
  return true;
}

// Needs the lock held. With a buffer of 1024, 4096 frames before the latest callback and 441
// since, 4096 + 441 - 1024 = 3513 are heard. The cap keeps the count from running on when a
// callback is late.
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
  const auto found = streams_.find(channel);
  if (found == streams_.end() || found->second.state != StreamState::Playing) return kNoPosition;
  // Read as signed: a stream started at 2048 while 1024 are heard gives -1024, held at 0 until its
  // first frame comes out.
  const auto played = static_cast<std::int64_t>(HeardFrames() - found->second.startFrame);
  return static_cast<std::uint64_t>(std::max<std::int64_t>(played, 0)) * kOutputChannels *
         sizeof(std::int16_t);
}

bool SdlSoundLibrary::ChannelSetPosition(Handle channel, std::uint64_t position) {
  const SdlAudioLock lock(device_);
  const auto found = streams_.find(channel);
  if (found == streams_.end() || found->second.state != StreamState::Playing) return false;
  const std::uint64_t frame = position / (kOutputChannels * sizeof(std::int16_t));
  found->second.sound->Seek(frame);
  // With 2048 frames mixed, a move to frame 44100 sets the start to -42052, wrapped.
  found->second.startFrame = mixedFrames_ - frame;
  return true;
}

bool SdlSoundLibrary::ChannelStop(Handle channel) {
  const SdlAudioLock lock(device_);
  const auto found = streams_.find(channel);
  if (found == streams_.end() || found->second.state != StreamState::Playing) return false;
  found->second.state = StreamState::Stopped;
  return true;
}

bool SdlSoundLibrary::StreamFree(Handle stream) {
  const SdlAudioLock lock(device_);
  return streams_.erase(stream) > 0;
}

bool SdlSoundLibrary::Free() {
  if (device_ == 0) return false;
  // Closing ends the callback, so what follows needs no lock.
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  device_ = 0;
  streams_.clear();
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
  // SDL hands the callback the buffer size it obtained; anything larger is mixed in pieces.
  const auto piece = static_cast<std::uint32_t>(decoded_.size() / kOutputChannels);
  for (auto& [handle, stream] : streams_) {
    if (stream.state != StreamState::Playing) continue;
    for (std::uint32_t at = 0; at < frames;) {
      const std::uint32_t got = stream.sound->Read(decoded_.data(), std::min(piece, frames - at));
      // The sound is over: the rest stays silent, and the stream remains Playing, so its position
      // keeps counting.
      if (got == 0) break;
      std::int16_t* mixed = out + std::size_t{at} * kOutputChannels;
      for (std::size_t i = 0; i < std::size_t{got} * kOutputChannels; ++i) {
        // 30000 + 10000 is summed as int and held at 32767 instead of wrapping.
        mixed[i] = static_cast<std::int16_t>(std::clamp(mixed[i] + decoded_[i], -32768, 32767));
      }
      at += got;
    }
  }
  lastCallbackFrames_ = mixedFrames_;
  lastCallbackTime_ = SDL_GetPerformanceCounter();
  mixedFrames_ += frames;
}
