#pragma once

#include <array>
#include <cstdint>

// The adaptive delta predictor of one audio channel of the RAR 2.0 method: five weights tuned
// every 32 bytes towards whichever of eleven error sums stayed smallest.
class AudioPredictor {
 public:
  // The byte the predictor expects next (0..255), given the delta shared by all channels; it
  // changes nothing, so that an encoder can learn the prediction at the cost of one step.
  int Predict(int channelDelta) const {
    // The history as Advance will shift it.
    const int h1 = lastDelta_;
    const int h2 = lastDelta_ - h1_;
    const int predicted = 8 * lastByte_ + weight_[0] * h1 + weight_[1] * h2 + weight_[2] * h2_ +
                          weight_[3] * h3_ + weight_[4] * channelDelta;
    return (predicted >> 3) & 0xFF;
  }

  // Takes in the byte that came of delta: value is Predict() - delta. Only its low eight bits
  // count (the prediction sees lastByte_ only through them), so an encoder may pass the byte
  // itself and spare its loop the wait for the prediction. channelDelta is read and then
  // replaced by this byte's delta.
  void Advance(int delta, int value, int& channelDelta) {
    ++byteCount_;
    h4_ = h3_;
    h3_ = h2_;
    h2_ = lastDelta_ - h1_;
    h1_ = lastDelta_;
    const int shared = channelDelta;

    // Eleven absolute differences, four lanes at a time.
    const Lanes error = Lanes{} + SignedByte(delta) * 8;
    errorSum_[0] += Magnitude(error - Lanes{0, h1_, -h1_, h2_});
    errorSum_[1] += Magnitude(error - Lanes{-h2_, h3_, -h3_, h4_});
    errorSum_[2] += Magnitude(error - Lanes{-h4_, shared, -shared, error[0]});

    lastDelta_ = channelDelta = SignedByte(value - lastByte_);
    lastByte_ = value;
    if (byteCount_ % 32 == 0) Adapt();
  }

  // Turns a decoded delta (0..255) into the output byte. Inline, as Predict and Advance: it runs
  // once for every byte of an audio block.
  std::uint8_t Decode(int delta, int& channelDelta) {
    const int value = Predict(channelDelta) - delta;
    Advance(delta, value, channelDelta);
    return static_cast<std::uint8_t>(value & 0xFF);
  }

 private:
  static int SignedByte(int value) {
    return static_cast<std::int8_t>(static_cast<std::uint8_t>(value));
  }
  // Four 32-bit lanes, in the compiler's portable vector extension.
  using Lanes = int __attribute__((vector_size(16)));
  static Lanes Magnitude(Lanes value) {
    const Lanes sign = value >> 31;
    return (value ^ sign) - sign;
  }
  void Adapt();

  std::array<int, 5> weight_{};
  int h1_ = 0, h2_ = 0, h3_ = 0, h4_ = 0;
  int lastDelta_ = 0;
  // The sums 0 to 10 in three rows of lanes; the twelfth lane stays 0.
  std::array<Lanes, 3> errorSum_{};
  std::uint32_t byteCount_ = 0;
  int lastByte_ = 0;
};
