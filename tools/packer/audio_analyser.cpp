#include "tools/packer/audio_analyser.h"

#include <algorithm>

#include "tools/packer/audio_encoder.h"

using namespace method20;

namespace {
constexpr std::uint32_t kPieceBytes = 32768;
constexpr std::uint32_t kSampleBytes = 4096;
}  // namespace

int AudioAnalyser::Channels(std::span<const std::uint8_t> piece, std::uint64_t normalBits) const {
  if (static_cast<double>(normalBits) < settings_.minimumBitsPerByte * piece.size()) return 0;
  int best = 0;
  std::uint64_t bestBits = normalBits;
  if (settings_.thorough) {
    for (int channels = 1; channels <= kMaxChannels; ++channels) {
      const std::uint64_t bits = EstimateAudioBits(piece, channels);
      if (bits < bestBits) {
        best = channels;
        bestBits = bits;
      }
    }
    return best;
  }
  const auto sample = piece.first(std::min<std::size_t>(piece.size(), kSampleBytes));
  int likely = 1;
  std::uint64_t likelyBits = EstimateAudioBits(sample, 1);
  for (int channels = 2; channels <= kMaxChannels; ++channels) {
    const std::uint64_t bits = EstimateAudioBits(sample, channels);
    if (bits < likelyBits) {
      likely = channels;
      likelyBits = bits;
    }
  }
  return EstimateAudioBits(piece, likely) < normalBits ? likely : 0;
}

std::vector<ModeRegion> AudioAnalyser::Regions(std::span<const std::uint8_t> data,
                                               std::span<const LzToken> tokens) const {
  LzStatistics all;
  {
    std::uint32_t position = 0;
    for (const LzToken& token : tokens) {
      all.Add(CodesOf(token, data[position]));
      position += token.length;
    }
  }
  const LzCodes codes = LzCodes::Fit(all);
  auto bitsOf = [&](const LzToken& token, std::uint8_t literal) {
    const TokenCodes c = CodesOf(token, literal);
    std::uint64_t bits = codes.main.length(c.main) + c.mainExtraBits + c.secondExtraBits;
    if (c.second == TokenCodes::kDistance) bits += codes.distance.length(c.secondSymbol);
    if (c.second == TokenCodes::kRepeat) bits += codes.repeat.length(c.secondSymbol);
    return bits;
  };

  std::vector<ModeRegion> regions;
  std::size_t next = 0;
  std::uint32_t position = 0;
  const auto size = static_cast<std::uint32_t>(data.size());
  while (position < size) {
    // A piece ends at the first token boundary past its nominal size.
    const std::uint32_t begin = position;
    std::uint64_t normalBits = 0;
    while (position < size && position - begin < kPieceBytes) {
      normalBits += bitsOf(tokens[next], data[position]);
      position += tokens[next++].length;
    }
    const int channels = Channels(data.subspan(begin, position - begin), normalBits);
    if (!regions.empty() && regions.back().channels == channels) {
      regions.back().end = position;
    } else {
      regions.push_back({begin, position, channels});
    }
  }
  return regions;
}
