#include "archive/audio_predictor.h"

#include <algorithm>
#include <cstdlib>

namespace {
int SignedByte(int value) { return static_cast<std::int8_t>(static_cast<std::uint8_t>(value)); }
}  // namespace

std::uint8_t AudioPredictor::Decode(int delta, int& channelDelta) {
  ++byteCount_;
  h4_ = h3_;
  h3_ = h2_;
  h2_ = lastDelta_ - h1_;
  h1_ = lastDelta_;

  int predicted = 8 * lastByte_ + weight_[0] * h1_ + weight_[1] * h2_ + weight_[2] * h3_ +
                  weight_[3] * h4_ + weight_[4] * channelDelta;
  predicted = (predicted >> 3) & 0xFF;
  const int value = predicted - delta;

  const int error = SignedByte(delta) * 8;
  const int history[5] = {h1_, h2_, h3_, h4_, channelDelta};
  errorSum_[0] += static_cast<std::uint32_t>(std::abs(error));
  for (int i = 0; i < 5; ++i) {
    errorSum_[1 + 2 * i] += static_cast<std::uint32_t>(std::abs(error - history[i]));
    errorSum_[2 + 2 * i] += static_cast<std::uint32_t>(std::abs(error + history[i]));
  }

  lastDelta_ = channelDelta = SignedByte(value - lastByte_);
  lastByte_ = value;

  if (byteCount_ % 32 == 0) Adapt();
  return static_cast<std::uint8_t>(value & 0xFF);
}

void AudioPredictor::Adapt() {
  // The lowest index wins ties.
  const auto smallest = std::min_element(errorSum_.begin(), errorSum_.end()) - errorSum_.begin();
  errorSum_.fill(0);
  if (smallest == 0) return;
  int& weight = weight_[(smallest - 1) / 2];
  if (smallest % 2 == 1) {
    if (weight >= -16) --weight;
  } else {
    if (weight < 16) ++weight;
  }
}
