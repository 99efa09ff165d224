/*
 * Converts float frames of one or two channels to 16-bit stereo at kOutputRate with a
 * windowed-sinc filter read from a table. Restart chooses the output position and returns the
 * source frame from which Put must supply data; Get then produces what the held frames allow, and
 * End lets it finish with silence beyond the last one. Positions come from whole output frame
 * numbers, so rounding errors do not build up.
 */
#include "platform/sound/exact_resampler.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The filter's half-width: this many zero crossings on either side of the centre.
constexpr int kZeroCrossings = 16;
constexpr int kTableSteps = 512;  // table entries per zero crossing, interpolated between
// The filter's cut-off below the output's Nyquist frequency when the rate comes down, so that
// what lies above it is taken out before it would fold back.
constexpr double kCutoff = 0.97;
constexpr double kKaiserBeta = 9.0;

// Sums the power series, each term being the last times (x / 2k)²: for x = 2 it starts 1 + 1 +
// 0.25.
double BesselI0(double x) {
  double sum = 1.0;
  double term = 1.0;
  for (int k = 1; k < 40; ++k) {
    term *= (x / (2.0 * k)) * (x / (2.0 * k));
    sum += term;
  }
  return sum;
}

// The windowed sinc at distances of 0 to kZeroCrossings zero crossings, one entry more for the
// interpolation at the end.
const std::array<float, kZeroCrossings * kTableSteps + 2>& Kernel() {
  static const auto table = [] {
    std::array<float, kZeroCrossings * kTableSteps + 2> made{};
    const double pi = std::acos(-1.0);
    for (std::size_t i = 0; i < made.size(); ++i) {
      const double x = static_cast<double>(i) / kTableSteps;
      // The entries from 16 crossings on stay 0, which also keeps the square root below from a
      // negative argument.
      if (x >= kZeroCrossings) continue;
      const double sinc = i == 0 ? 1.0 : std::sin(pi * x) / (pi * x);
      const double r = x / kZeroCrossings;
      made[i] = static_cast<float>(sinc * BesselI0(kKaiserBeta * std::sqrt(1.0 - r * r)) /
                                   BesselI0(kKaiserBeta));
    }
    return made;
  }();
  return table;
}

// The kernel is symmetric, so one side is stored. A distance of 1.001 gives 512.512: entry 512
// plus 0.512 of the step to entry 513.
float KernelAt(double zeroCrossings) {
  const double at = std::abs(zeroCrossings) * kTableSteps;
  const auto index = static_cast<std::size_t>(at);
  if (index >= static_cast<std::size_t>(kZeroCrossings * kTableSteps)) return 0.0f;
  const auto fraction = static_cast<float>(at - static_cast<double>(index));
  const auto& table = Kernel();
  return table[index] + (table[index + 1] - table[index]) * fraction;
}

// Clamped before the cast, as 1.0 scales to 32768, one more than fits.
std::int16_t ToSample(float value) {
  return static_cast<std::int16_t>(std::lround(std::clamp(value * 32768.0f, -32768.0f, 32767.0f)));
}

}  // namespace

// A lower cut-off stretches the filter over more source frames: at twice kOutputRate scale_ is
// 0.485 and reach_ 33, against 1 and 16 when the rate does not come down.
ExactResampler::ExactResampler(int channels, std::uint32_t rate)
    : channels_(channels),
      rate_(rate),
      passThrough_(rate == kOutputRate),
      down_(rate > kOutputRate),
      scale_(down_ ? kCutoff * kOutputRate / rate : 1.0),
      reach_(static_cast<std::int64_t>(std::ceil(kZeroCrossings / scale_))) {}

// Starts reach_ frames early to fill the filter's left side: at half kOutputRate, output frame
// 1000 lies at source frame 500, so feeding starts at 484.
std::uint64_t ExactResampler::Restart(std::uint64_t outputFrame) {
  next_ = outputFrame;
  ended_ = false;
  length_ = 0;
  source_.clear();
  const auto at = static_cast<std::int64_t>(outputFrame * rate_ / kOutputRate);
  base_ = std::max<std::int64_t>(at - reach_, 0);
  return static_cast<std::uint64_t>(base_);
}

void ExactResampler::Put(const float* frames, std::size_t count) {
  source_.insert(source_.end(), frames, frames + count * static_cast<std::size_t>(channels_));
}

// Fixes the length in output frames, never below what Get has already produced.
void ExactResampler::End() {
  ended_ = true;
  const auto held = static_cast<std::uint64_t>(base_) + source_.size() / channels_;
  length_ = std::max(next_, held * kOutputRate / rate_);
}

float ExactResampler::Source(std::int64_t frame, int channel) const {
  const std::int64_t at = frame - base_;
  if (at < 0 || at >= static_cast<std::int64_t>(source_.size() / channels_)) return 0.0f;
  return source_[static_cast<std::size_t>(at * channels_ + channel)];
}

std::uint32_t ExactResampler::Get(std::int16_t* out, std::uint32_t frames) {
  const auto held = base_ + static_cast<std::int64_t>(source_.size() / channels_);
  std::uint32_t made = 0;
  for (; made < frames; ++made) {
    if (ended_ && next_ >= length_) break;
    const std::uint64_t position = next_ * rate_;
    const auto frame = static_cast<std::int64_t>(position / kOutputRate);
    // Until End, frames to the right may still arrive, so Get stops short here rather than take
    // them for silence.
    if (!ended_ && frame + reach_ >= held) break;
    const double fraction = static_cast<double>(position % kOutputRate) / kOutputRate;
    std::array<float, 2> value{};
    // On a whole source frame the unstretched sinc is 0 at all the other frames, so the frame
    // itself is the result. Coming down, the filter must still run to take out the high
    // frequencies.
    if (passThrough_ || (!down_ && fraction == 0.0)) {
      for (int c = 0; c < channels_; ++c) value[c] = Source(frame, c);
    } else {
      float weights = 0.0f;
      for (std::int64_t k = frame - reach_ + 1; k <= frame + reach_; ++k) {
        const float weight = KernelAt((static_cast<double>(k - frame) - fraction) * scale_);
        weights += weight;
        for (int c = 0; c < channels_; ++c) value[c] += weight * Source(k, c);
      }
      // The weights' sum varies with the fraction and grows as the filter stretches; dividing by
      // it keeps the level constant.
      for (int c = 0; c < channels_; ++c) value[c] /= weights;
    }
    out[2 * made] = ToSample(value[0]);
    out[2 * made + 1] = ToSample(channels_ == 2 ? value[1] : value[0]);
    ++next_;
  }
  DropFramesBefore(static_cast<std::int64_t>(next_ * rate_ / kOutputRate) - reach_);
  return made;
}

void ExactResampler::DropFramesBefore(std::int64_t frame) {
  const std::int64_t drop = frame - base_;
  // Dropped in pieces, so that the frames behind are moved once per block rather than per frame.
  if (drop < 4096) return;
  // base_ advances by the frames erased, so absolute frame numbers still find their samples.
  const auto count = std::min(static_cast<std::size_t>(drop) * channels_, source_.size());
  source_.erase(source_.begin(), source_.begin() + static_cast<std::ptrdiff_t>(count));
  base_ += static_cast<std::int64_t>(count / channels_);
}
