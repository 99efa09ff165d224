#include "tools/packer/audio_encoder.h"

#include <vector>

#include "tools/packer/huffman_code.h"

namespace {

using Frequencies = std::array<std::uint32_t, method20::kAudioSymbols>;

// The bits of one block's tables of frequencies, the symbols scaled.
std::uint64_t BlockBits(std::span<const Frequencies> tables, double scale) {
  std::uint64_t tableBits = 4 + method20::kBitLengthSymbols * 4;
  std::uint64_t symbolBits = 0;
  for (const auto& table : tables) {
    const CodedBits bits = EstimateCodedBits(table);
    tableBits += bits.table;
    symbolBits += bits.symbols;
  }
  return tableBits + static_cast<std::uint64_t>(static_cast<double>(symbolBits) * scale);
}

}  // namespace

std::uint64_t EstimateAudioBits(std::span<const std::uint8_t> bytes, int channels, double scale) {
  AudioEncoder encoder;
  encoder.StartBlock(channels);
  std::vector<Frequencies> frequencies(channels);
  for (const std::uint8_t byte : bytes) {
    const int channel = encoder.channel();
    ++frequencies[channel][encoder.Encode(byte)];
  }
  return BlockBits(frequencies, scale);
}

std::array<std::uint64_t, method20::kMaxChannels> EstimateAudioBitsOfEveryChannelCount(
    std::span<const std::uint8_t> bytes, double scale) {
  constexpr int kCounts = method20::kMaxChannels;
  // The tables of channel count c + 1 start at 0 + 1 + .. + c.
  constexpr int kTables = kCounts * (kCounts + 1) / 2;
  std::array<AudioEncoder, kCounts> encoders;
  for (int c = 0; c < kCounts; ++c) encoders[c].StartBlock(c + 1);
  std::vector<Frequencies> frequencies(kTables);
  for (const std::uint8_t byte : bytes) {
    for (int c = 0, first = 0; c < kCounts; first += ++c) {
      const int channel = encoders[c].channel();
      ++frequencies[first + channel][encoders[c].Encode(byte)];
    }
  }
  std::array<std::uint64_t, kCounts> bits{};
  for (int c = 0, first = 0; c < kCounts; first += ++c) {
    bits[c] = BlockBits(std::span(frequencies).subspan(first, c + 1), scale);
  }
  return bits;
}
