#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "archive/audio_predictor.h"
#include "archive/method20_tables.h"

// The encoding side of the audio mode. It keeps the decoder's audio state (one predictor per
// channel, the shared channel delta, the current channel), which lives for the whole entry
// across blocks of either mode, and turns each byte into the delta symbol that makes the
// decoder produce it.
class AudioEncoder {
 public:
  // A table set for channels switches the decoder to them.
  void StartBlock(int channels) {
    channels_ = channels;
    if (channel_ >= channels_) channel_ = 0;
  }
  // The channel of the next byte.
  int channel() const { return channel_; }

  std::uint8_t Encode(std::uint8_t byte) {
    const std::uint8_t delta = predictors_[channel_].Encode(byte, channelDelta_);
    if (++channel_ == channels_) channel_ = 0;
    return delta;
  }
  // Encodes every byte in turn into deltas, which has room for as many.
  void Encode(std::span<const std::uint8_t> bytes, std::uint8_t* deltas);

 private:
  template <int kChannels>
  std::size_t EncodeRounds(std::span<const std::uint8_t> bytes, std::uint8_t* deltas);

  std::array<AudioPredictor, method20::kMaxChannels> predictors_{};
  int channelDelta_ = 0;
  int channels_ = 1;
  int channel_ = 0;
};

// Adds each channel's count of every delta symbol to counts (one table a channel), the deltas
// taking the channels in turn from firstChannel.
void CountAudioDeltas(std::span<const std::uint8_t> deltas, int firstChannel,
                      std::span<std::array<std::uint32_t, method20::kAudioSymbols>> counts);

// The bits bytes would take as one audio block of the given channels, from a fresh audio
// state, table set included. With a scale, the bytes are a sample of that many times as many
// bytes like them, and the estimate is for all of those.
//
// With a ceiling, an estimate that is sure to be above it may come back as any figure above it,
// found from the deltas' entropy without fitting codes.
inline constexpr std::uint64_t kNoCeiling = ~std::uint64_t{0};
std::uint64_t EstimateAudioBits(std::span<const std::uint8_t> bytes, int channels,
                                double scale = 1.0, std::uint64_t ceiling = kNoCeiling);
