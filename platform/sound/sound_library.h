#pragma once

#include <cstdint>
#include <string>

// The sound library as the show uses it, with the calls of the library the show was written
// for: one output device, samples decoded whole from files, one playing channel per sample,
// positions in bytes of 44 100 Hz 16-bit stereo sound. Every call fails quietly (0, false or
// kNoPosition) when the output could not be initialised.
class SoundLibrary {
 public:
  using Handle = std::uint32_t;  // 0 is no sample or no channel

  static constexpr int kDefaultDevice = -1;
  // Leave the system volume as it is.
  static constexpr std::uint32_t BASS_DEVICE_LEAVEVOL = 0x20;
  static constexpr std::uint64_t kNoPosition = ~std::uint64_t{0};
  // Bytes per second of every loaded sample, whatever its file held.
  static constexpr std::uint32_t kBytesPerSecond = 44100 * 2 * 2;

  // The process's sound library, on SDL's audio output.
  static SoundLibrary& Instance();

  virtual ~SoundLibrary() = default;

  virtual bool Init(int device, std::uint32_t frequency, std::uint32_t flags) = 0;
  // Starts or resumes the whole output.
  virtual bool Start() = 0;
  // Pauses the whole output; playing positions stand still.
  virtual bool Pause() = 0;
  // Loads and decodes a whole file (WAV, FLAC, Ogg Vorbis, MP3, ...), converted to 44 100 Hz
  // 16-bit stereo; at most maxPlaybacks channels of it play at once.
  virtual Handle SampleLoad(const std::string& file, std::uint32_t maxPlaybacks) = 0;
  // Plays a sample once from its start; 0 when it already plays maxPlaybacks times.
  virtual Handle SamplePlay(Handle sample) = 0;
  // Bytes of the channel's sound that have been heard so far, compensating the output's
  // buffering. Past the end of the sound the position goes on counting silence, so that a
  // clock that follows it keeps running.
  virtual std::uint64_t ChannelGetPosition(Handle channel) = 0;
  // Moves a playing channel to a position in bytes of its sound, from where it goes on playing
  // (the preview's seek); false for a channel that does not play.
  virtual bool ChannelSetPosition(Handle channel, std::uint64_t position) = 0;
  // Stops the sample's playing channels.
  virtual bool SampleStop(Handle sample) = 0;
  virtual bool SampleFree(Handle sample) = 0;
  // Closes the output and frees every sample.
  virtual bool Free() = 0;
};
