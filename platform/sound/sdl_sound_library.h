#pragma once

#include <SDL.h>

#include <cstdint>
#include <map>
#include <vector>

#include "platform/sound/sound_library.h"

// The sound library on SDL's audio output: samples decoded whole with libsndfile and mixed by
// SDL's audio callback, which runs on SDL's own thread; every shared field is touched only
// with the device locked.
class SdlSoundLibrary final : public SoundLibrary {
 public:
  ~SdlSoundLibrary() override;

  bool Init(int device, std::uint32_t frequency, std::uint32_t flags) override;
  bool Start() override;
  bool Pause() override;
  Handle SampleLoad(const std::string& file, std::uint32_t maxPlaybacks) override;
  Handle SamplePlay(Handle sample) override;
  std::uint64_t ChannelGetPosition(Handle channel) override;
  bool SampleStop(Handle sample) override;
  bool ChannelSetPosition(Handle channel, std::uint64_t position) override;
  bool SampleFree(Handle sample) override;
  bool Free() override;

 private:
  struct Sample {
    std::vector<std::int16_t> frames;  // interleaved stereo
    std::uint32_t maxPlaybacks = 1;
  };
  struct Channel {
    Handle sample = 0;
    // The output frame at which its sound's start would have been mixed; arithmetic on it wraps,
    // so that a channel moved past the frames mixed so far starts "before" frame 0.
    std::uint64_t startFrame = 0;
  };

  static void Callback(void* self, Uint8* stream, int length);
  void Mix(std::int16_t* out, std::uint32_t frames);
  // Output frames heard by now: those handed to SDL before the latest callback, less the
  // buffer that callback filled, plus what of it has played since.
  std::uint64_t HeardFrames() const;

  SDL_AudioDeviceID device_ = 0;
  std::uint32_t bufferFrames_ = 0;
  std::uint32_t rate_ = 0;
  std::map<Handle, Sample> samples_;
  std::map<Handle, Channel> channels_;
  Handle nextHandle_ = 1;

  std::uint64_t mixedFrames_ = 0;         // output frames handed to SDL so far
  std::uint64_t lastCallbackFrames_ = 0;  // mixedFrames_ before the latest callback
  Uint64 lastCallbackTime_ = 0;
  bool paused_ = false;
  Uint64 pausedAt_ = 0;
};
