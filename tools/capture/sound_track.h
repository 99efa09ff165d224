#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/sound/sound_file_stream.h"

// The sound of a video as the player's sound output plays it: the music files decoded by the
// player's own sound path (44 100 Hz 16-bit stereo, converted as the player converts them), one
// at a time, each from where it is started until another replaces it, and silence where none
// plays or a file has ended. It is taken a picture at a time, so that it ends with the pictures
// whatever length a file claims.
class SoundTrack {
 public:
  static constexpr std::uint32_t kRate = SoundFileStream::kOutputRate;
  static constexpr int kChannels = SoundFileStream::kOutputChannels;

  // Whether the player plays this file (it opens it as its sound output would).
  static bool Plays(const std::string& file);

  // Stops what plays and plays the file from this frame of its sound on; false, with silence
  // from here, when the player plays nothing for it.
  bool Play(const std::string& file, std::uint64_t frame);
  // Appends the next frames of sound (interleaved stereo samples) to samples.
  void Take(std::uint32_t frames, std::vector<std::int16_t>& samples);

 private:
  std::unique_ptr<SoundFileStream> playing_;
};
