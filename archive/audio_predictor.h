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
    const int h2 = lastDelta_ - history_[0];
    const int predicted = 8 * lastByte_ + weight_[0] * h1 + weight_[1] * h2 +
                          weight_[2] * history_[1] + weight_[3] * history_[2] +
                          weight_[4] * channelDelta;
    return (predicted >> 3) & 0xFF;
  }

  // Takes in the byte that came of delta: value is Predict() - delta. Only its low eight bits
  // count (the prediction sees lastByte_ only through them), so an encoder may pass the byte
  // itself and spare its loop the wait for the prediction. channelDelta is read and then
  // replaced by this byte's delta.
  void Advance(int delta, int value, int& channelDelta) {
    ++byteCount_;
    history_ = Lanes{lastDelta_, lastDelta_ - history_[0], history_[1], history_[2]};

    // The error against each history term added and taken away, four lanes at a time, and
    // against nothing and the shared delta in scalars.
    const int error = SignedByte(delta) * 8;
    const Lanes errors = Lanes{} + error;
    belowSum_ += Magnitude(errors - history_);
    aboveSum_ += Magnitude(errors + history_);
    const int shared = channelDelta;
    zeroSum_ += Magnitude(error);
    sharedBelowSum_ += Magnitude(error - shared);
    sharedAboveSum_ += Magnitude(error + shared);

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
  template <typename T>
  static T Magnitude(T value) {
    const T sign = value >> 31;
    return (value ^ sign) - sign;
  }
  void Adapt();

  std::array<int, 5> weight_{};
  // The last delta, its change, and the two changes before that.
  Lanes history_{};
  int lastDelta_ = 0;
  // The error sums since the last adaptation, in the order Adapt reads them: error alone, then
  // less and plus each history term in turn, then less and plus the shared delta.
  Lanes belowSum_{}, aboveSum_{};
  int zeroSum_ = 0, sharedBelowSum_ = 0, sharedAboveSum_ = 0;
  std::uint32_t byteCount_ = 0;
  int lastByte_ = 0;
};
