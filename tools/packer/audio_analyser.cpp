#include "tools/packer/audio_analyser.h"

#include <algorithm>
#include <cmath>

#include "tools/packer/audio_encoder.h"

using namespace method20;

namespace {
constexpr int kSampleSlices = 4;
constexpr std::size_t kSliceBytes = 512;
constexpr double kSameDensity = 0.15;
// The audio mode's least saving: a bit every this many bytes.
constexpr std::size_t kMarginBytes = 16;
}  // namespace

AudioAnalyser::Choice AudioAnalyser::Best(std::span<const std::uint8_t> piece, bool thorough,
                                          int likely) {
  std::vector<std::uint8_t> sample;
  if (thorough) {
    sample.assign(piece.begin(), piece.end());
  } else {
    // Slices at offsets that keep every channel count's byte lanes.
    constexpr std::size_t kLanes = 12;
    const std::size_t stride = piece.size() / kSampleSlices / kLanes * kLanes;
    for (int i = 0; i < kSampleSlices; ++i) {
      const auto slice =
          piece.subspan(i * stride, std::min(kSliceBytes, piece.size() - i * stride));
      sample.insert(sample.end(), slice.begin(), slice.end());
    }
  }
  const double scale = static_cast<double>(piece.size()) / sample.size();
  // The likely count first, so that the others are mostly ruled out before their codes are
  // fitted; on equal bits the fewest channels win, whatever the order.
  Choice best;
  auto weigh = [&](int channels) {
    const std::uint64_t bits = EstimateAudioBits(sample, channels, scale, best.bits);
    if (bits < best.bits || (bits == best.bits && channels < best.channels)) {
      best = {channels, bits};
    }
  };
  weigh(likely);
  for (int channels = 1; channels <= kMaxChannels; ++channels) {
    if (channels != likely) weigh(channels);
  }
  return best;
}

AudioAnalyser::Choice AudioAnalyser::Judge(std::span<const std::uint8_t> piece,
                                           std::uint64_t normalBits, bool thorough) {
  const std::uint64_t margin = piece.size() / kMarginBytes;
  // A first look at one slice in one channel. Codes fitted to so few bytes promise more than
  // the piece would give, so a piece this leaves a bit a byte behind the normal mode (a
  // program's, a text's) is weighed no further.
  const auto slice = piece.first(std::min(kSliceBytes, piece.size()));
  const double scale = static_cast<double>(piece.size()) / slice.size();
  if (EstimateAudioBits(slice, 1, scale) > normalBits + piece.size()) return {};
  Choice audio = Best(piece, thorough);
  // Below a bit a byte of saving, a judgement on slices is checked on the whole piece.
  if (!thorough && audio.bits + margin < normalBits && audio.bits + piece.size() > normalBits) {
    audio.bits = EstimateAudioBits(piece, audio.channels);
  }
  return audio.bits + margin < normalBits ? audio : Choice{};
}

namespace {
bool Close(double a, double b) { return std::abs(a - b) <= kSameDensity * std::max(a, b); }
}  // namespace

bool AudioAnalyser::Continues(const ModeRegion& region, const Choice& piece,
                              std::size_t pieceBytes) {
  return region.channels != 0 && region.channels == piece.channels &&
         Close(region.bitsPerByte, static_cast<double>(piece.bits) / pieceBytes);
}

void AudioAnalyser::Append(std::vector<ModeRegion>& regions, const ModeRegion& piece) {
  if (!regions.empty() && regions.back().channels == piece.channels &&
      Close(regions.back().bitsPerByte, piece.bitsPerByte)) {
    regions.back().end = piece.end;
    regions.back().bitsPerByte = piece.bitsPerByte;
  } else {
    regions.push_back(piece);
  }
}
