#include "tools/packer/audio_encoder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "tools/packer/synthetic_data.h"

namespace {

// Blocks of a stretch at a time against byte by byte, with the state carried across: channel
// counts that shrink, grow (which leaves the predictors at different places) and stay, lengths
// that end inside a turn of the channels and inside a window of the predictors.
TEST(AudioEncoder, EncodesAStretchAsByteByByte) {
  struct Block {
    int channels;
    std::size_t bytes;
  };
  const Block kBlocks[] = {{1, 100}, {3, 1001}, {2, 77},  {4, 4096},
                           {4, 3},   {1, 33},   {3, 515}, {2, 2000}};
  std::mt19937 random(7);
  AudioEncoder whole, single;
  int step = 0;
  for (const Block& block : kBlocks) {
    std::vector<std::uint8_t> bytes(block.bytes);
    for (std::uint8_t& byte : bytes) {
      // A wave with noise, so that the weights move.
      step += static_cast<int>(random() % 7) - 3;
      byte = static_cast<std::uint8_t>(128 + step + static_cast<int>(random() % 3));
    }
    whole.StartBlock(block.channels);
    single.StartBlock(block.channels);
    std::vector<std::uint8_t> deltas(bytes.size());
    whole.Encode(bytes, deltas.data());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      ASSERT_EQ(deltas[i], single.Encode(bytes[i]))
          << block.channels << " channels, " << block.bytes << " bytes, byte " << i;
    }
    ASSERT_EQ(whole.channel(), single.channel());
  }
}

// Each channel's counts against the plain count, for every first channel and lengths that end
// inside a turn of the channels and of the four tables a channel.
TEST(AudioEncoder, CountsEachChannelsDeltas) {
  std::mt19937 random(11);
  for (int channels = 1; channels <= 4; ++channels) {
    for (int first = 0; first < channels; ++first) {
      for (const std::size_t size : {0, 1, 5, 16, 17, 103}) {
        std::vector<std::uint8_t> deltas(size);
        for (std::uint8_t& delta : deltas) delta = static_cast<std::uint8_t>(random() % 5);
        std::vector<std::array<std::uint32_t, method20::kAudioSymbols>> expected(channels),
            counts(channels);
        for (std::size_t i = 0; i < size; ++i) ++expected[(first + i) % channels][deltas[i]];
        counts[0][0] = 1;  // counts are added to what is there
        ++expected[0][0];
        CountAudioDeltas(deltas, first, counts);
        ASSERT_EQ(counts, expected) << channels << " channels from " << first << ", " << size;
      }
    }
  }
}

// A ceiling only lets the estimate come back early as a figure above it, and never above the
// estimate itself: sound whose channel count wins by far, sound that is close, noise and text,
// in samples of the analyser's sizes, scaled and not.
TEST(AudioEncoder, EstimatesWithACeilingAsWithout) {
  const std::vector<std::vector<std::uint8_t>> inputs = {
      synthetic::Pcm16Stereo(32768, 3), synthetic::Pcm8Mono(32768, 4), synthetic::Noise(2048, 5),
      synthetic::Text(2048, 6), std::vector<std::uint8_t>(2048, 7)};
  int early = 0;  // the early figures seen, so that the test reaches them
  for (const auto& input : inputs) {
    for (const double scale : {1.0, 16.0}) {
      for (int channels = 1; channels <= 4; ++channels) {
        const std::uint64_t exact = EstimateAudioBits(input, channels, scale);
        for (const std::uint64_t ceiling :
             {std::uint64_t{0}, exact / 2, exact - exact / 50, exact - 1, exact, exact + 1}) {
          const std::uint64_t bits = EstimateAudioBits(input, channels, scale, ceiling);
          if (bits != exact) {
            ++early;
            EXPECT_GT(bits, ceiling) << input.size() << " bytes, " << channels << " channels";
            EXPECT_LT(bits, exact) << input.size() << " bytes, " << channels << " channels";
          }
          if (ceiling >= exact) {
            EXPECT_EQ(bits, exact);
          }
        }
      }
    }
  }
  EXPECT_GT(early, 0);
}

}  // namespace
