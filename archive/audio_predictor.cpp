#include "archive/audio_predictor.h"

#include <algorithm>

void AudioPredictor::Adapt() {
  // The lowest index wins ties.
  std::array<std::uint32_t, 11> sums;
  for (std::size_t i = 0; i < sums.size(); ++i)
    sums[i] = static_cast<std::uint32_t>(errorSum_[i / 4][i % 4]);
  const auto smallest = std::min_element(sums.begin(), sums.end()) - sums.begin();
  errorSum_.fill(Lanes{});
  if (smallest == 0) return;
  int& weight = weight_[(smallest - 1) / 2];
  if (smallest % 2 == 1) {
    if (weight >= -16) --weight;
  } else {
    if (weight < 16) ++weight;
  }
}
