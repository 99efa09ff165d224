#include "tools/packer/audio_encoder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <vector>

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

}  // namespace
