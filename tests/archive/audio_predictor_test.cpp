#include "archive/audio_predictor.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "support/reference_audio_predictor.h"

namespace {

struct DeltaSource {
  const char* name;
  std::function<int(std::mt19937&, int)> next;  // the delta of byte i
};

// Deltas that drive the weights to both ends of their range, make every error sum the
// smallest now and then, and give the largest errors and history terms there are.
const DeltaSource kSources[] = {
    {"random", [](std::mt19937& random, int) { return static_cast<int>(random() & 0xFF); }},
    {"small noise", [](std::mt19937& random, int) { return static_cast<int>(random() % 5) - 2; }},
    {"extremes", [](std::mt19937&, int i) { return (i / 3) % 2 ? 0x7F : 0x80; }},
    {"steady", [](std::mt19937&, int i) { return i % 64 < 40 ? 0x80 : 1; }},
    {"ramps", [](std::mt19937&, int i) { return (i % 37) * 7; }},
};

// Every byte, every channel count, against the format's steps; the encoder's side turns the
// bytes back into the same deltas.
TEST(AudioPredictor, DecodesAsTheFormatsStepsAndEncodesBack) {
  bool reachedLow = false, reachedHigh = false;
  for (const DeltaSource& source : kSources) {
    for (int channels = 1; channels <= 4; ++channels) {
      std::mt19937 random(channels);
      std::array<ReferenceAudioPredictor, 4> reference{};
      std::array<AudioPredictor, 4> decoder{}, encoder{};
      int referenceShared = 0, decoderShared = 0, encoderShared = 0;
      for (int i = 0; i < 20000; ++i) {
        const int channel = i % channels;
        const auto delta = static_cast<std::uint8_t>(source.next(random, i));
        const std::uint8_t expected = reference[channel].Decode(delta, referenceShared);
        const std::uint8_t byte = decoder[channel].Decode(delta, decoderShared);
        ASSERT_EQ(byte, expected) << source.name << ", " << channels << " channels, byte " << i;
        ASSERT_EQ(encoder[channel].Encode(byte, encoderShared), delta)
            << source.name << ", " << channels << " channels, byte " << i;
      }
      for (const auto& predictor : reference) {
        reachedLow = reachedLow || predictor.reachedLow;
        reachedHigh = reachedHigh || predictor.reachedHigh;
      }
    }
  }
  EXPECT_TRUE(reachedLow && reachedHigh) << "the weights never met both ends of their range";
}

}  // namespace
