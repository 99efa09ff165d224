/*
 * Estimates the size of an audio block by running the real encoder over the bytes and counting its
 * symbols per channel, without writing output.
 */
#include "tools/packer/audio_encoder.h"

#include <vector>

#include "tools/packer/huffman_code.h"

std::uint64_t EstimateAudioBits(std::span<const std::uint8_t> bytes, int channels, double scale) {
  AudioEncoder encoder;
  encoder.StartBlock(channels);
  std::vector<std::array<std::uint32_t, method20::kAudioSymbols>> frequencies(channels);
  for (const std::uint8_t byte : bytes) {
    // Read before Encode, which moves on to the next channel.
    const int channel = encoder.channel();
    ++frequencies[channel][encoder.Encode(byte)];
  }
  std::uint64_t tableBits = 4 + method20::kBitLengthSymbols * 4;
  std::uint64_t symbolBits = 0;
  for (const auto& table : frequencies) {
    const CodedBits bits = EstimateCodedBits(table);
    tableBits += bits.table;
    symbolBits += bits.symbols;
  }
  // Just the symbols grow with the input, as the table set is sent once: 300 table bits and 1000
  // symbol bits at scale 8 give 8300.
  return tableBits + static_cast<std::uint64_t>(static_cast<double>(symbolBits) * scale);
}
