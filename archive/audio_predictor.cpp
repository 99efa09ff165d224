/*
 * Tunes the prediction weights step by step: the smallest of eleven running sums decides which
 * single weight moves by one, or that none does. The sums restart at zero on each call, even when
 * no weight changes.
 */
#include "archive/audio_predictor.h"

#include <algorithm>

void AudioPredictor::Adapt() {
  const std::array<std::uint32_t, 11> sums{
      static_cast<std::uint32_t>(zeroSum_),       static_cast<std::uint32_t>(belowSum_[0]),
      static_cast<std::uint32_t>(aboveSum_[0]),   static_cast<std::uint32_t>(belowSum_[1]),
      static_cast<std::uint32_t>(aboveSum_[1]),   static_cast<std::uint32_t>(belowSum_[2]),
      static_cast<std::uint32_t>(aboveSum_[2]),   static_cast<std::uint32_t>(belowSum_[3]),
      static_cast<std::uint32_t>(aboveSum_[3]),   static_cast<std::uint32_t>(sharedBelowSum_),
      static_cast<std::uint32_t>(sharedAboveSum_)};
  // The lowest index wins ties.
  const auto smallest = std::min_element(sums.begin(), sums.end()) - sums.begin();
  belowSum_ = aboveSum_ = Lanes{};
  zeroSum_ = sharedBelowSum_ = sharedAboveSum_ = 0;
  if (smallest == 0) return;
  // Sums 1 and 2 belong to weight 0, and so on up to 9 and 10 for weight 4; index 6, for example,
  // raises weight 2.
  int& weight = weight_[(smallest - 1) / 2];
  if (smallest % 2 == 1) {
    // The bounds are uneven: a weight can fall to -17 but rise only to 16.
    if (weight >= -16) --weight;
  } else {
    if (weight < 16) ++weight;
  }
}
