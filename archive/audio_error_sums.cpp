#include "archive/audio_error_sums.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

// The helpers below take and give 256-bit vectors as well; they are always inlined into the
// function built for AVX2, so how such vectors would be passed in a call never matters.
#if defined(__GNUC__)
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

namespace {

// Lanes of 16 bits in the compiler's portable vector extension: signed for the terms, and
// unsigned for the sums (and the same bits as 32- and 64-bit lanes), whose additions wrap.
using Bytes16 = std::int8_t __attribute__((vector_size(16)));
using Lanes8 = std::int16_t __attribute__((vector_size(16)));
using Lanes16 = std::int16_t __attribute__((vector_size(32)));
using Sums8 = std::uint16_t __attribute__((vector_size(16)));
using Sums16 = std::uint16_t __attribute__((vector_size(32)));
template <int kLanes>
using Lanes = std::conditional_t<kLanes == 8, Lanes8, Lanes16>;
template <int kLanes>
using Sums = std::conditional_t<kLanes == 8, Sums8, Sums16>;
using Words = std::uint32_t __attribute__((vector_size(16)));
using Halves = std::uint64_t __attribute__((vector_size(16)));

template <int kLanes>
[[gnu::always_inline]] inline Lanes<kLanes> Load(const std::int16_t* numbers) {
  Lanes<kLanes> lanes;
  std::memcpy(&lanes, numbers, sizeof lanes);
  return lanes;
}

// kLanes signed bytes from memory, widened. The narrow form puts each byte in the high half of
// its lane and shifts it down, which 128-bit vectors do in two steps.
template <int kLanes>
[[gnu::always_inline]] inline Lanes<kLanes> Load(const std::int8_t* bytes) {
  Bytes16 narrow{};
  std::memcpy(&narrow, bytes, kLanes);
  if constexpr (kLanes == 16) {
    return __builtin_convertvector(narrow, Lanes16);
  } else {
    const Bytes16 high = __builtin_shufflevector(Bytes16{}, narrow, 0, 16, 1, 17, 2, 18, 3, 19, 4,
                                                 20, 5, 21, 6, 22, 7, 23);
    return reinterpret_cast<Lanes8>(high) >> 8;
  }
}

template <int kLanes>
[[gnu::always_inline]] inline Sums<kLanes> Magnitude(const Lanes<kLanes>& value) {
  const Lanes<kLanes> negated = -value;
  return reinterpret_cast<Sums<kLanes>>(value > negated ? value : negated);
}

// Eight lanes from sixteen: each of the first eight plus the one eight above it.
[[gnu::always_inline]] inline Sums8 Narrow(const Sums16& lanes) {
  return __builtin_shufflevector(lanes, lanes, 0, 1, 2, 3, 4, 5, 6, 7) +
         __builtin_shufflevector(lanes, lanes, 8, 9, 10, 11, 12, 13, 14, 15);
}
[[gnu::always_inline]] inline Sums8 Narrow(Sums8 lanes) { return lanes; }

// Lane-wise sums of lane pairs of a and b, interleaved: the first step of a transposing
// horizontal sum, which after three steps leaves one vector whose lanes are the totals of eight
// vectors, in their order. No partial total carries into the next lane: each is below 2^16.
[[gnu::always_inline]] inline Sums8 SumPairs(Sums8 a, Sums8 b) {
  return __builtin_shufflevector(a, b, 0, 8, 1, 9, 2, 10, 3, 11) +
         __builtin_shufflevector(a, b, 4, 12, 5, 13, 6, 14, 7, 15);
}
[[gnu::always_inline]] inline Sums8 SumPairs(Words a, Words b) {
  return reinterpret_cast<Sums8>(__builtin_shufflevector(a, b, 0, 4, 1, 5) +
                                 __builtin_shufflevector(a, b, 2, 6, 3, 7));
}
[[gnu::always_inline]] inline Sums8 SumPairs(Halves a, Halves b) {
  return reinterpret_cast<Sums8>(__builtin_shufflevector(a, b, 0, 2) +
                                 __builtin_shufflevector(a, b, 1, 3));
}
// The totals of eight vectors, lane k holding the k-th.
[[gnu::always_inline]] inline Sums8 Totals(const std::array<Sums8, 8>& lanes) {
  const auto words = [&](int i) {
    return reinterpret_cast<Words>(SumPairs(lanes[i], lanes[i + 1]));
  };
  const auto halves = [&](int i) {
    return reinterpret_cast<Halves>(SumPairs(words(i), words(i + 2)));
  };
  return SumPairs(halves(0), halves(4));
}

// Each term is at most 1024 + 255 (an error is a signed byte times 8, a history term the
// difference of two signed bytes), so a lane that adds up two or four bytes stays below 5 200
// and a whole window's sum below 41 000: unsigned 16-bit lanes hold them exactly.
template <int kLanes>
[[gnu::always_inline]] inline int Smallest(const AudioErrorWindow& window) {
  constexpr int kBlocks = AudioErrorWindow::kBytes / kLanes;
  constexpr int kHistory = AudioErrorWindow::kHistory;
  // The history terms of the bytes at changes[kHistory + i]: the change before, then the
  // differences of the ones before that.
  std::array<Lanes<kLanes>, kBlocks> error;
  std::array<Sums<kLanes>, 11> lanes{};
#pragma GCC unroll 4
  for (int b = 0; b < kBlocks; ++b) {
    error[b] = Load<kLanes>(&window.deltas[kLanes * b]) * 8;
    lanes[0] += Magnitude<kLanes>(error[b]);
  }
  // Term by term, which keeps few vectors live at a time.
#pragma GCC unroll 5
  for (int t = 0; t < 5; ++t) {
#pragma GCC unroll 4
    for (int b = 0; b < kBlocks; ++b) {
      const std::int16_t* const changes = &window.changes[kHistory + kLanes * b];
      const Lanes<kLanes> term = t == 0 ? Load<kLanes>(changes - 1)
                                 : t == 4
                                     ? Load<kLanes>(&window.shared[kLanes * b])
                                     : Load<kLanes>(changes - t) - Load<kLanes>(changes - t - 1);
      lanes[1 + 2 * t] += Magnitude<kLanes>(error[b] - term);
      lanes[2 + 2 * t] += Magnitude<kLanes>(error[b] + term);
    }
  }
  std::array<std::array<Sums8, 8>, 2> narrow{};
#pragma GCC unroll 11
  for (int s = 0; s < 11; ++s) narrow[s / 8][s % 8] = Narrow(lanes[s]);
  std::array<std::uint16_t, 16> sums;
  const Sums8 first = Totals(narrow[0]);
  const Sums8 second = Totals(narrow[1]);
  std::memcpy(&sums[0], &first, sizeof first);
  std::memcpy(&sums[8], &second, sizeof second);
  // Each key keeps the index below its sum, so the smallest key has the smallest sum and, of
  // equal ones, the lowest index.
  std::uint32_t smallest = std::uint32_t{sums[0]} << 4;
#pragma GCC unroll 10
  for (std::uint32_t s = 1; s < 11; ++s) smallest = std::min(smallest, sums[s] << 4 | s);
  return static_cast<int>(smallest & 15);
}

}  // namespace

int SmallestErrorSumOf128(const AudioErrorWindow& window) { return Smallest<8>(window); }

#if defined(__x86_64__)
__attribute__((target("avx2"))) int SmallestErrorSumOf256(const AudioErrorWindow& window) {
  return Smallest<16>(window);
}

bool Avx2ErrorSumsSupported() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2");
}
#else
int SmallestErrorSumOf256(const AudioErrorWindow& window) { return Smallest<16>(window); }

bool Avx2ErrorSumsSupported() { return false; }
#endif

int SmallestErrorSum(const AudioErrorWindow& window) {
  static const bool wide = Avx2ErrorSumsSupported();
  return wide ? SmallestErrorSumOf256(window) : SmallestErrorSumOf128(window);
}
