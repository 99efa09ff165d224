#include "tools/packer/audio_encoder.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "tools/packer/huffman_code.h"

// Whole turns of the channels from channel 0, with the place in the predictors' windows and the
// channel kept here: in the predictors, which the stores of their byte-wide history may alias,
// each byte would wait on the last one's count going through memory. Predictors that stand at
// one place, as they do unless the channel count has grown, move on together. Returns how many
// bytes it took.
template <int kChannels>
std::size_t AudioEncoder::EncodeRounds(std::span<const std::uint8_t> bytes, std::uint8_t* deltas) {
  std::array<AudioPredictor, kChannels> predictors;
  std::copy_n(predictors_.begin(), kChannels, predictors.begin());
  std::size_t place = predictors[0].place();
  for (const AudioPredictor& predictor : predictors) {
    if (predictor.place() != place) return 0;
  }
  int channelDelta = channelDelta_;
  const std::size_t rounds = bytes.size() / kChannels;
  const std::uint8_t* in = bytes.data();
  for (std::size_t round = 0; round < rounds; ++round) {
#pragma GCC unroll 4
    for (int channel = 0; channel < kChannels; ++channel) {
      *deltas++ = predictors[channel].EncodeAt(place, *in++, channelDelta);
    }
    if (place == AudioPredictor::kPlaces - 1) {
      for (auto& predictor : predictors) predictor.MoveOn(place);
      place = 0;
    } else {
      ++place;
    }
  }
  for (auto& predictor : predictors) predictor.StandAt(place);
  std::copy_n(predictors.begin(), kChannels, predictors_.begin());
  channelDelta_ = channelDelta;
  return rounds * kChannels;
}

void AudioEncoder::Encode(std::span<const std::uint8_t> bytes, std::uint8_t* deltas) {
  std::size_t done = 0;
  for (; done < bytes.size() && channel_ != 0; ++done) deltas[done] = Encode(bytes[done]);
  const auto rest = bytes.subspan(done);
  switch (channels_) {
    case 1:
      done += EncodeRounds<1>(rest, deltas + done);
      break;
    case 2:
      done += EncodeRounds<2>(rest, deltas + done);
      break;
    case 3:
      done += EncodeRounds<3>(rest, deltas + done);
      break;
    default:
      done += EncodeRounds<4>(rest, deltas + done);
      break;
  }
  for (; done < bytes.size(); ++done) deltas[done] = Encode(bytes[done]);
}

void CountAudioDeltas(std::span<const std::uint8_t> deltas, int firstChannel,
                      std::span<std::array<std::uint32_t, method20::kAudioSymbols>> counts) {
  // Deltas cluster near zero, so one table a channel would have each count wait on the one
  // before it in the same place: four a channel, taken in turn, then added up.
  constexpr std::size_t kSets = 4;
  const std::size_t channels = counts.size();
  std::vector<std::array<std::uint32_t, method20::kAudioSymbols>> sets(kSets * channels);
  // Whole turns of the sets from set 0, so that each count's table is its place in the turn.
  const std::size_t turn = sets.size();
  std::size_t i = 0;
  for (std::size_t set = static_cast<std::size_t>(firstChannel); set != 0 && i < deltas.size();
       ++i) {
    ++sets[set][deltas[i]];
    if (++set == turn) set = 0;
  }
  for (; i + turn <= deltas.size(); i += turn) {
    for (std::size_t set = 0; set < turn; ++set) ++sets[set][deltas[i + set]];
  }
  for (std::size_t set = 0; i < deltas.size(); ++i, ++set) ++sets[set][deltas[i]];
  for (std::size_t i = 0; i < sets.size(); ++i) {
    auto& table = counts[i % channels];
    for (std::size_t symbol = 0; symbol < table.size(); ++symbol) table[symbol] += sets[i][symbol];
  }
}

namespace {
// No prefix code takes fewer bits for symbols of these counts than their entropy, n log2 n less
// the sum of c log2 c, here less a bit for the rounding of the sums.
double LeastCodedBits(std::span<const std::uint32_t> frequencies) {
  // c log2 c for the counts of the estimates' samples.
  constexpr std::uint32_t kTabled = 4096;
  static const std::vector<double> kCLogC = [] {
    std::vector<double> table(kTabled, 0.0);
    for (std::uint32_t c = 2; c < kTabled; ++c) table[c] = c * std::log2(static_cast<double>(c));
    return table;
  }();
  auto cLogC = [&](std::uint64_t c) {
    return c < kTabled ? kCLogC[c] : static_cast<double>(c) * std::log2(static_cast<double>(c));
  };
  std::uint64_t total = 0;
  double sum = 0;
  for (const std::uint32_t c : frequencies) {
    total += c;
    sum += cLogC(c);
  }
  const double least = cLogC(total) - sum - 1.0;
  return std::max(0.0, least);
}
}  // namespace

std::uint64_t EstimateAudioBits(std::span<const std::uint8_t> bytes, int channels, double scale,
                                std::uint64_t ceiling) {
  AudioEncoder encoder;
  encoder.StartBlock(channels);
  std::vector<std::uint8_t> deltas(bytes.size());
  encoder.Encode(bytes, deltas.data());
  std::vector<std::array<std::uint32_t, method20::kAudioSymbols>> frequencies(channels);
  CountAudioDeltas(deltas, 0, frequencies);
  std::uint64_t tableBits = 4 + method20::kBitLengthSymbols * 4;
  if (ceiling != kNoCeiling) {
    // The symbols' least bits, scaled as the estimate's are: at most what the codes would give.
    double least = 0;
    for (const auto& table : frequencies) least += LeastCodedBits(table);
    const std::uint64_t floor = tableBits + static_cast<std::uint64_t>(least * scale);
    if (floor > ceiling) return floor;
  }
  std::uint64_t symbolBits = 0;
  for (const auto& table : frequencies) {
    const CodedBits bits = EstimateCodedBits(table);
    tableBits += bits.table;
    symbolBits += bits.symbols;
  }
  return tableBits + static_cast<std::uint64_t>(static_cast<double>(symbolBits) * scale);
}
