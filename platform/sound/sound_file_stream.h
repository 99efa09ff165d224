#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/sound/exact_resampler.h"

// libsndfile's own type, declared here so that includers need not its header.
struct sf_private_tag;  // SNDFILE

// A sound file decoded as it is played: libsndfile reads it a block at a time and an exact
// resampler turns it into 44 100 Hz 16-bit stereo, keeping at most two of the file's channels.
// Output frame n is the file's sound at n / 44 100 s exactly, whatever its rate. Besides the
// open file only one block (32 KB, whatever the channel count) and the frames the resampler's
// filter reaches are in memory, whatever the length of the sound.
class SoundFileStream {
 public:
  static constexpr std::uint32_t kOutputRate = ExactResampler::kOutputRate;
  static constexpr int kOutputChannels = 2;
  // The highest rate taken: beyond the rates sound is recorded at, a file's claim would make
  // every output block decode millions of frames.
  static constexpr int kMaxRate = 384000;

  // Reads the file's headers only; null when it is not a regular file, not sound that
  // libsndfile decodes, or claims a rate or channel count outside what plays.
  static std::unique_ptr<SoundFileStream> Open(const std::string& file);
  ~SoundFileStream();
  SoundFileStream(const SoundFileStream&) = delete;
  SoundFileStream& operator=(const SoundFileStream&) = delete;

  // Decodes the next frames into out (interleaved stereo), at most a million at a time; fewer
  // than asked only at the end of the sound or where the file is damaged, which ends it.
  std::uint32_t Read(std::int16_t* out, std::uint32_t frames);
  // Goes on from this output frame of the sound (the preview's seek); past its end the sound
  // has ended.
  void Seek(std::uint64_t frame);

 private:
  SoundFileStream(sf_private_tag* file, int channels, int rate);
  // Hands the resampler the next block of the file, or its end.
  void Feed();

  sf_private_tag* file_;
  int channels_;  // the file's, of which the first two are kept
  ExactResampler resampler_;
  std::size_t blockFrames_;
  std::vector<float> block_;  // one block of the file's frames, all its channels
};
