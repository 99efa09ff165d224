#pragma once

#include <array>
#include <cstdint>

// The adaptive delta predictor of one audio channel of the RAR 2.0 method: five weights tuned
// every 32 bytes towards whichever of eleven error sums stayed smallest.
class AudioPredictor {
 public:
  // Turns a decoded delta (0..255) into the output byte. channelDelta is shared by all
  // channels: it is read and then replaced by this byte's delta.
  std::uint8_t Decode(int delta, int& channelDelta);

 private:
  void Adapt();

  std::array<int, 5> weight_{};
  int h1_ = 0, h2_ = 0, h3_ = 0, h4_ = 0;
  int lastDelta_ = 0;
  std::array<std::uint32_t, 11> errorSum_{};
  std::uint32_t byteCount_ = 0;
  int lastByte_ = 0;
};
