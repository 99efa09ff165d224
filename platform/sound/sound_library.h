#pragma once

#include <cstdint>
#include <string>

// The sound library as the show uses it, with the calls of the library the show was written
// for: one output device, streams decoded from their files as they play, positions in bytes of
// 44 100 Hz 16-bit stereo sound. Every call fails quietly (0, false or kNoPosition) when the
// output could not be initialised.
class SoundLibrary {
 public:
  using Handle = std::uint32_t;  // 0 is no stream; a stream is its own channel

  static constexpr int kDefaultDevice = -1;
  // Leave the system volume as it is.
  static constexpr std::uint32_t BASS_DEVICE_LEAVEVOL = 0x20;
  static constexpr std::uint64_t kNoPosition = ~std::uint64_t{0};
  // Bytes per second of every stream, whatever its file holds.
  static constexpr std::uint32_t kBytesPerSecond = 44100 * 2 * 2;

  // The process's sound library, on SDL's audio output.
  static SoundLibrary& Instance();

  virtual ~SoundLibrary() = default;

  virtual bool Init(int device, std::uint32_t frequency, std::uint32_t flags) = 0;
  // Starts or resumes the whole output.
  virtual bool Start() = 0;
  // Pauses the whole output; playing positions stand still.
  virtual bool Pause() = 0;
  // Opens a sound file (WAV, FLAC, Ogg Vorbis, MP3, ...) as a stream, reading only its headers:
  // its sound is decoded while it plays, converted to 44 100 Hz 16-bit stereo, so that opening
  // costs the same for any length and memory holds a block of it, not the whole.
  virtual Handle StreamCreateFile(const std::string& file) = 0;
  // Plays a stream from its start; a stream plays once, so false when it has played already.
  virtual bool StreamPlay(Handle stream) = 0;
  // Bytes of the channel's sound that have been heard so far, compensating the output's
  // buffering. Past the end of the sound the position goes on counting silence, so that a
  // clock that follows it keeps running.
  virtual std::uint64_t ChannelGetPosition(Handle channel) = 0;
  // Stops a playing channel; its position is gone with it.
  virtual bool ChannelStop(Handle channel) = 0;
  // Moves a playing channel to a position in bytes of its sound, from where it goes on playing
  // (the preview's seek); false for a channel that does not play.
  virtual bool ChannelSetPosition(Handle channel, std::uint64_t position) = 0;
  // Stops the stream if it plays and closes its file.
  virtual bool StreamFree(Handle stream) = 0;
  // Closes the output and frees every stream.
  virtual bool Free() = 0;
};
