#include "tools/packer/audio_analyser.h"

#include <algorithm>

#include "tools/packer/audio_encoder.h"
#include "tools/packer/lz_statistics.h"

using namespace method20;

namespace {

constexpr int kSampleSlices = 4;
constexpr std::size_t kSliceBytes = 768;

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
    Append(regions,
           {begin, position, CheaperChannels(data.subspan(begin, position - begin), normalBits)});
  }
  return regions;
}

AudioAnalyser::Choice AudioAnalyser::Sampled(std::span<const std::uint8_t> piece) {
  // Slices at offsets that keep every channel count's byte lanes.
  std::vector<std::uint8_t> sample;
  constexpr std::size_t kLanes = 12;
  const std::size_t stride = piece.size() / kSampleSlices / kLanes * kLanes;
  for (int i = 0; i < kSampleSlices; ++i) {
    const auto slice = piece.subspan(i * stride, std::min(kSliceBytes, piece.size() - i * stride));
    sample.insert(sample.end(), slice.begin(), slice.end());
  }
  const double scale = static_cast<double>(piece.size()) / sample.size();
  Choice best;
  for (int channels = 1; channels <= kMaxChannels; ++channels) {
    const std::uint64_t bits = EstimateAudioBits(sample, channels, scale);
    if (bits < best.bits) best = {channels, bits};
  }
  return best;
}

void AudioAnalyser::Append(std::vector<ModeRegion>& regions, const ModeRegion& piece) {
  if (!regions.empty() && regions.back().channels == piece.channels) {
    regions.back().end = piece.end;
  } else {
    regions.push_back(piece);
  }
}
