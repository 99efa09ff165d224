#include "archive/audio_error_sums.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <random>

namespace {

// The format's sums one by one, and the first index of the smallest.
int SmallestBySteps(const AudioErrorWindow& window) {
  std::array<int, 11> sums{};
  for (int i = 0; i < AudioErrorWindow::kBytes; ++i) {
    const auto change = [&](int back) {
      return window.changes[AudioErrorWindow::kHistory + i - back];
    };
    const int e = window.deltas[i] * 8;
    const std::array<int, 5> terms{change(1), change(1) - change(2), change(2) - change(3),
                                   change(3) - change(4), window.shared[i]};
    sums[0] += std::abs(e);
    for (int t = 0; t < 5; ++t) {
      sums[1 + 2 * t] += std::abs(e - terms[t]);
      sums[2 + 2 * t] += std::abs(e + terms[t]);
    }
  }
  int smallest = 0;
  for (int s = 1; s < 11; ++s) {
    if (sums[s] < sums[smallest]) smallest = s;
  }
  return smallest;
}

// Windows of any bytes, of few values (many ties), and of the largest errors and terms, which
// give the largest sums; both widths of vectors against the steps.
TEST(AudioErrorSums, BothVectorWidthsFindTheFirstSmallestSum) {
  std::mt19937 random(3);
  for (int round = 0; round < 3000; ++round) {
    // Any byte; -1, 0 or 1; or either end.
    const int kind = round % 3;
    const auto next = [&]() -> std::int8_t {
      if (kind == 2) return random() % 2 ? -128 : 127;
      const int spread = kind == 0 ? 127 : 1;
      return static_cast<std::int8_t>(static_cast<int>(random() % (2 * spread + 1)) - spread);
    };
    AudioErrorWindow window;
    for (auto& delta : window.deltas) delta = next();
    for (auto& shared : window.shared) shared = next();
    for (auto& change : window.changes) change = next();
    const int expected = SmallestBySteps(window);
    ASSERT_EQ(SmallestErrorSumOf128(window), expected) << "round " << round;
    if (Avx2ErrorSumsSupported()) {
      ASSERT_EQ(SmallestErrorSumOf256(window), expected) << "round " << round;
    }
    ASSERT_EQ(SmallestErrorSum(window), expected) << "round " << round;
  }
}

}  // namespace
