#include "tools/packer/audio_encoder.h"

#include <vector>

#include "tools/packer/huffman_code.h"

std::uint64_t EstimateAudioBits(std::span<const std::uint8_t> bytes, int channels) {
  AudioEncoder encoder;
  encoder.StartBlock(channels);
  std::vector<std::array<std::uint32_t, method20::kAudioSymbols>> frequencies(channels);
  for (const std::uint8_t byte : bytes) {
    const int channel = encoder.channel();
    ++frequencies[channel][encoder.Encode(byte)];
  }
  std::uint64_t bits = 4 + method20::kBitLengthSymbols * 4;
  for (const auto& table : frequencies) bits += EstimateCodedBits(table);
  return bits;
}
