#pragma once

#include <SDL.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "platform/sound/sound_file_stream.h"
#include "platform/sound/sound_library.h"

// The sound library on SDL's audio output: streams decoded with libsndfile by SDL's audio
// callback as it mixes them, on SDL's own thread, a buffer of about 23 ms at a time (as
// SDL_mixer plays its music); every shared field is touched only with the device locked. What
// a channel has heard is counted in output frames since it started, so its position is exact
// whatever the decoding costs: the callback never hands out a buffer the stream has not filled.
// Each output frame is the file's sound at its own instant (SoundFileStream), so that position
// is the file's own at every rate.
class SdlSoundLibrary final : public SoundLibrary {
 public:
  ~SdlSoundLibrary() override;

  bool Init(int device, std::uint32_t frequency, std::uint32_t flags) override;
  bool Start() override;
  bool Pause() override;
  Handle StreamCreateFile(const std::string& file) override;
  bool StreamPlay(Handle stream) override;
  std::uint64_t ChannelGetPosition(Handle channel) override;
  bool ChannelStop(Handle channel) override;
  bool ChannelSetPosition(Handle channel, std::uint64_t position) override;
  bool StreamFree(Handle stream) override;
  bool Free() override;

 private:
  enum class StreamState { Ready, Playing, Stopped };
  struct Stream {
    std::unique_ptr<SoundFileStream> sound;
    StreamState state = StreamState::Ready;
    // The output frame at which its sound's start would have been mixed; arithmetic on it wraps,
    // so that a stream moved past the frames mixed so far starts "before" frame 0.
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
  std::map<Handle, Stream> streams_;
  Handle nextHandle_ = 1;
  std::vector<std::int16_t> decoded_;  // one callback's frames of one stream

  std::uint64_t mixedFrames_ = 0;         // output frames handed to SDL so far
  std::uint64_t lastCallbackFrames_ = 0;  // mixedFrames_ before the latest callback
  Uint64 lastCallbackTime_ = 0;
  bool paused_ = false;
  Uint64 pausedAt_ = 0;
};
