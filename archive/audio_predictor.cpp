#include "archive/audio_predictor.h"

#include <algorithm>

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
