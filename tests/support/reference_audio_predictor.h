#pragma once

#include <array>
#include <cstdint>
#include <cstdlib>

// The audio mode's predictor for one channel exactly as the format states it, step by step,
// with nothing folded or batched: the oracle that the decoder's and encoder's predictor are
// held against.
struct ReferenceAudioPredictor {
  std::array<int, 5> weight{};
  int h1 = 0, h2 = 0, h3 = 0, h4 = 0;
  int lastDelta = 0;
  std::array<std::uint32_t, 11> sums{};
  std::uint32_t byteCount = 0;
  int lastByte = 0;
  // Whether a weight has stood at either end of its range, so a test can tell it saw both.
  bool reachedLow = false, reachedHigh = false;

  static int SignedByte(int value) {
    return static_cast<std::int8_t>(static_cast<std::uint8_t>(value));
  }

  std::uint8_t Decode(int delta, int& channelDelta) {
    ++byteCount;
    h4 = h3;
    h3 = h2;
    h2 = lastDelta - h1;
    h1 = lastDelta;
    int p = 8 * lastByte + weight[0] * h1 + weight[1] * h2 + weight[2] * h3 + weight[3] * h4 +
            weight[4] * channelDelta;
    p = (p >> 3) & 0xFF;
    const int c = p - delta;
    const int e = SignedByte(delta) * 8;
    const std::array<int, 11> terms{0,   h1, -h1, h2,           -h2,          h3,
                                    -h3, h4, -h4, channelDelta, -channelDelta};
    for (int i = 0; i < 11; ++i) sums[i] += static_cast<std::uint32_t>(std::abs(e - terms[i]));
    lastDelta = channelDelta = SignedByte(c - lastByte);
    lastByte = c;
    if (byteCount % 32 == 0) {
      int m = 0;
      for (int i = 1; i < 11; ++i) {
        if (sums[i] < sums[m]) m = i;
      }
      sums.fill(0);
      if (m > 0) {
        int& w = weight[(m - 1) / 2];
        if (m % 2 == 1 && w >= -16) --w;
        if (m % 2 == 0 && w < 16) ++w;
        reachedLow = reachedLow || w == -17;
        reachedHigh = reachedHigh || w == 16;
      }
    }
    return static_cast<std::uint8_t>(c & 0xFF);
  }
};
