#include "archive/audio_predictor.h"

#include <algorithm>
#include <cstring>

namespace {

// Eight 16-bit lanes, in the compiler's portable vector extension: signed for the terms, and
// unsigned for the sums (and the same bits as 32- and 64-bit lanes), whose additions wrap.
using Lanes = std::int16_t __attribute__((vector_size(16)));
using Sums = std::uint16_t __attribute__((vector_size(16)));
using Words = std::uint32_t __attribute__((vector_size(16)));
using Halves = std::uint64_t __attribute__((vector_size(16)));

Lanes Load(const std::int16_t* numbers) {
  Lanes lanes;
  std::memcpy(&lanes, numbers, sizeof lanes);
  return lanes;
}

Sums Magnitude(Lanes value) {
  const Lanes negated = -value;
  return reinterpret_cast<Sums>(value > negated ? value : negated);
}

// Lane-wise sums of lane pairs of a and b, interleaved: the first step of a transposing
// horizontal sum, which after three steps leaves one vector whose lanes are the totals of eight
// vectors, in their order.
Sums SumPairs(Sums a, Sums b) {
  return __builtin_shufflevector(a, b, 0, 8, 1, 9, 2, 10, 3, 11) +
         __builtin_shufflevector(a, b, 4, 12, 5, 13, 6, 14, 7, 15);
}
Sums SumPairs(Words a, Words b) {
  return reinterpret_cast<Sums>(__builtin_shufflevector(a, b, 0, 4, 1, 5) +
                                __builtin_shufflevector(a, b, 2, 6, 3, 7));
}
Sums SumPairs(Halves a, Halves b) {
  return reinterpret_cast<Sums>(__builtin_shufflevector(a, b, 0, 2) +
                                __builtin_shufflevector(a, b, 1, 3));
}
// The totals of eight vectors, lane k holding the k-th.
[[gnu::always_inline]] inline Sums Totals(const Sums* lanes) {
  const auto words = [&](int i) {
    return reinterpret_cast<Words>(SumPairs(lanes[i], lanes[i + 1]));
  };
  const auto halves = [&](int i) {
    return reinterpret_cast<Halves>(SumPairs(words(i), words(i + 2)));
  };
  return SumPairs(halves(0), halves(4));
}

}  // namespace

// Each term is at most 1024 + 255 (an error is a signed byte times 8, a history term the
// difference of two signed bytes), so a lane that adds up four bytes stays below 5 200 and a
// whole window's sum below 41 000: unsigned 16-bit lanes hold them exactly.
int AudioPredictor::Window::SmallestErrorSum(const Window window) {
  constexpr int kBlocks = kAdaptPeriod / 8;
  std::array<Lanes, kBlocks> error;
  std::array<Sums, 16> lanes{};
#pragma GCC unroll 4
  for (int b = 0; b < kBlocks; ++b) {
    error[b] = Load(&window.errors[8 * b]);
    lanes[0] += Magnitude(error[b]);
  }
  // Term by term, which keeps few vectors live at a time.
  const auto change = [&](int back, int b) {
    return Load(&window.changes[kHistory - back + 8 * b]);
  };
#pragma GCC unroll 5
  for (int t = 0; t < 5; ++t) {
#pragma GCC unroll 4
    for (int b = 0; b < kBlocks; ++b) {
      const Lanes term = t == 0   ? change(1, b)
                         : t == 4 ? Load(&window.shared[8 * b])
                                  : change(t, b) - change(t + 1, b);
      lanes[1 + 2 * t] += Magnitude(error[b] - term);
      lanes[2 + 2 * t] += Magnitude(error[b] + term);
    }
  }
  std::array<std::uint16_t, 16> sums;
  const Sums first = Totals(&lanes[0]);
  const Sums second = Totals(&lanes[8]);
  std::memcpy(&sums[0], &first, sizeof first);
  std::memcpy(&sums[8], &second, sizeof second);
  // Each key keeps the index below its sum, so the smallest key has the smallest sum and, of
  // equal ones, the lowest index.
  std::uint32_t smallest = std::uint32_t{sums[0]} << 4;
  for (std::uint32_t s = 1; s < 11; ++s) smallest = std::min(smallest, sums[s] << 4 | s);
  return static_cast<int>(smallest & 15);
}
