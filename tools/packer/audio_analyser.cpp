#include "tools/packer/audio_analyser.h"

#include <algorithm>

#include "tools/packer/audio_encoder.h"
#include "tools/packer/huffman_code.h"
#include "tools/packer/lz_statistics.h"

using namespace method20;

namespace {

constexpr std::uint32_t kPieceBytes = 32768;
constexpr std::uint32_t kSampleBytes = 2048;
constexpr double kQuickMinimumBitsPerByte = 5.0;
constexpr double kQuickGain = 0.9;

// The channel count whose audio coding of piece is estimated below bits, or 0.
int CheaperChannels(std::span<const std::uint8_t> piece, std::uint64_t bits, double scale = 1) {
  int best = 0;
  for (int channels = 1; channels <= kMaxChannels; ++channels) {
    const std::uint64_t audio = EstimateAudioBits(piece, channels, scale);
    if (audio < bits) {
      best = channels;
      bits = audio;
    }
  }
  return best;
}

void Append(std::vector<ModeRegion>& regions, std::uint32_t begin, std::uint32_t end,
            int channels) {
  if (!regions.empty() && regions.back().channels == channels) {
    regions.back().end = end;
  } else {
    regions.push_back({begin, end, channels});
  }
}

}  // namespace

std::vector<ModeRegion> AudioAnalyser::Regions(std::span<const std::uint8_t> data,
                                               std::span<const LzToken> tokens) {
  LzStatistics all;
  all.AddTokens(tokens, data, 0);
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
    Append(regions, begin, position,
           CheaperChannels(data.subspan(begin, position - begin), normalBits));
  }
  return regions;
}

std::vector<ModeRegion> AudioAnalyser::QuickRegions(std::span<const std::uint8_t> data) {
  std::vector<ModeRegion> regions;
  const auto size = static_cast<std::uint32_t>(data.size());
  for (std::uint32_t begin = 0; begin < size; begin += kPieceBytes) {
    const std::uint32_t end = std::min(size, begin + kPieceBytes);
    const auto piece = data.subspan(begin, end - begin);
    std::array<std::uint32_t, 256> histogram{};
    for (const std::uint8_t byte : piece) ++histogram[byte];
    const std::uint64_t plainBits = EstimateCodedBits(histogram).total();
    int channels = 0;
    if (static_cast<double>(plainBits) > kQuickMinimumBitsPerByte * piece.size()) {
      const auto sample = piece.first(std::min<std::size_t>(piece.size(), kSampleBytes));
      channels = CheaperChannels(sample, static_cast<std::uint64_t>(kQuickGain * plainBits),
                                 static_cast<double>(piece.size()) / sample.size());
    }
    Append(regions, begin, end, channels);
  }
  return regions;
}
