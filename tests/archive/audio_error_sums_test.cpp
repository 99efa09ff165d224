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
    const int e = window.errors[i];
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
  const auto signedByte = [&](int spread) {
    return static_cast<std::int16_t>(static_cast<int>(random() % (2 * spread + 1)) - spread);
  };
  for (int round = 0; round < 3000; ++round) {
    AudioErrorWindow window;
    const int kind = round % 3;
    for (auto& error : window.errors) {
      error = static_cast<std::int16_t>(
          8 * (kind == 2 ? (random() % 2 ? -128 : 127) : signedByte(kind == 0 ? 127 : 1)));
    }
    for (auto& shared : window.shared) {
      shared = kind == 2 ? (random() % 2 ? -128 : 127) : signedByte(kind == 0 ? 127 : 1);
    }
    for (auto& change : window.changes) {
      change = kind == 2 ? (random() % 2 ? -128 : 127) : signedByte(kind == 0 ? 127 : 1);
    }
    const int expected = SmallestBySteps(window);
    ASSERT_EQ(SmallestErrorSumOf128(window), expected) << "round " << round;
    if (Avx2ErrorSumsSupported()) {
      ASSERT_EQ(SmallestErrorSumOf256(window), expected) << "round " << round;
    }
    ASSERT_EQ(SmallestErrorSum(window), expected) << "round " << round;
  }
}

}  // namespace
