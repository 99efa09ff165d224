#pragma once

#include <array>
#include <cstdint>

// What the bytes of one audio channel since its predictor's last adaptation were, for the
// format's eleven error sums: the deltas as signed bytes, the changes (signed bytes too) as 16-bit
// numbers that vectors take without widening.
struct AudioErrorWindow {
  static constexpr int kBytes = 32;   // bytes between adaptations
  static constexpr int kHistory = 4;  // changes before a byte that its history terms use

  std::array<std::int8_t, kBytes> deltas;   // each error is a delta times 8
  std::array<std::int16_t, kBytes> shared;  // the change of any channel before each byte
  // The channel's changes, after the four it had before the window's first byte.
  std::array<std::int16_t, kHistory + kBytes> changes;
};

// The index of the smallest of the format's eleven error sums over a full window, the lowest
// on ties. In the format's order: error alone, then less and plus each history term (the last
// change, the change of that and the two before), then less and plus the shared change. Runs
// on the widest vectors the processor has.
int SmallestErrorSum(const AudioErrorWindow& window);

// The same on vectors of 128 bits, which every x86-64 processor has, and of 256 bits, which
// need AVX2 (where Avx2ErrorSumsSupported says so).
int SmallestErrorSumOf128(const AudioErrorWindow& window);
int SmallestErrorSumOf256(const AudioErrorWindow& window);
bool Avx2ErrorSumsSupported();
