#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "archive/audio_error_sums.h"

// The adaptive delta predictor of one audio channel of the RAR 2.0 method. The next byte is
// expected at the last one plus an eighth of a weighted sum of four history terms (the
// channel's last change, the change of that, and the two before) and of the last change of any
// channel; every 32 bytes one of the five weights moves by one towards whichever of eleven
// error sums stayed smallest.
//
// Two exact rewrites keep the per-byte work small. The four history terms are differences of
// the channel's last four changes, so the weights are folded once per adaptation into weights
// on those changes. And the error sums are not kept up byte by byte: a byte only records its
// delta, its change and the shared change it saw, and the sums of all 32 bytes are formed
// together, in vectors, when they are due.
class AudioPredictor {
 public:
  // The byte the predictor expects next (0..255), given the change shared by all channels.
  int Predict(int channelDelta) const {
    return (lastByte_ + (Weighted(slot_, channelDelta) >> 3)) & 0xFF;
  }

  // Turns a decoded delta (0..255) into the output byte: the prediction less the delta.
  // channelDelta is read and then replaced by this byte's change. Inline, as everything on the
  // way (forced, for the decoder's unrolled rounds): it runs once for every byte of an audio
  // block.
  [[gnu::always_inline]] std::uint8_t Decode(int delta, int& channelDelta) {
    const std::size_t place = slot_;
    const std::uint8_t byte = DecodeAt(place, delta, channelDelta);
    MoveOn(place);
    return byte;
  }

  // The delta that makes Decode give byte; takes the byte in as Decode does.
  std::uint8_t Encode(std::uint8_t byte, int& channelDelta) {
    const std::size_t place = slot_;
    const std::uint8_t delta = EncodeAt(place, byte, channelDelta);
    MoveOn(place);
    return delta;
  }
  // Encode's delta at place, which must be where this predictor stands, without moving on; the
  // encoder's counterpart of DecodeAt.
  [[gnu::always_inline]] std::uint8_t EncodeAt(std::size_t place, std::uint8_t byte,
                                               int& channelDelta) {
    const int expected = (lastByte_ + (Weighted(place, channelDelta) >> 3)) & 0xFF;
    const auto delta = static_cast<std::uint8_t>(expected - byte);
    Take(place, delta, byte - lastByte_, channelDelta);
    lastByte_ = byte;
    return delta;
  }

  // Where the predictor stands in its window of 32 bytes (0..31). Predictors that stand at the
  // same place, as those of channels that take their bytes in turn do, can decode at a place
  // their caller keeps and move on together once a round, which spares each byte the count:
  // DecodeAt for each byte, then MoveOn (or StandAt, for those without a byte in the round).
  static constexpr std::size_t kPlaces = AudioErrorWindow::kBytes;
  std::size_t place() const { return slot_; }
  // Decode's byte at place, which must be where this predictor stands, without moving on.
  [[gnu::always_inline]] std::uint8_t DecodeAt(std::size_t place, int delta, int& channelDelta) {
    // The last byte adds a multiple of 8 to the weighted sum, so the shift leaves it whole.
    const int change = (Weighted(place, channelDelta) >> 3) - delta;
    Take(place, delta, change, channelDelta);
    lastByte_ = static_cast<std::uint8_t>(lastByte_ + change);
    return lastByte_;
  }
  // After a byte at place: on to the next place, adapting the weights at the window's end.
  [[gnu::always_inline]] void MoveOn(std::size_t place) {
    if (place == kPlaces - 1) {
      Adapt();
    } else {
      slot_ = place + 1;
    }
  }
  void StandAt(std::size_t place) { slot_ = place; }

 private:
  static constexpr int kHistory = AudioErrorWindow::kHistory;

  static int SignedByte(int value) {
    return static_cast<std::int8_t>(static_cast<std::uint8_t>(value));
  }
  int Weighted(std::size_t place, int channelDelta) const {
    // The channel's last four changes, the latest first, stand just before the place.
    const auto& changes = window_.changes;
    return folded_[0] * changes[place + kHistory - 1] + folded_[1] * changes[place + kHistory - 2] +
           folded_[2] * changes[place + kHistory - 3] + folded_[3] * changes[place + kHistory - 4] +
           weight_[4] * channelDelta;
  }
  // Records the byte at place: its delta, and its change from the last byte (only the low 8
  // bits count).
  [[gnu::always_inline]] void Take(std::size_t place, int delta, int change, int& channelDelta) {
    window_.deltas[place] = static_cast<std::int8_t>(SignedByte(delta));
    window_.shared[place] = static_cast<std::int16_t>(channelDelta);
    channelDelta = SignedByte(change);
    window_.changes[kHistory + place] = static_cast<std::int16_t>(channelDelta);
  }
  // Moves the weight whose error sum was smallest; the sums take a call, the rest is inline so
  // that only the window, which is memory anyway, has its address taken.
  [[gnu::always_inline]] void Adapt() {
    const int best = SmallestErrorSum(window_);
    // 2k + 1 takes one from weight k, 2k + 2 adds one, within -17..16: a weight moves down only
    // from -16 or above and up only from below 16.
    for (int k = 0; k < 5; ++k) {
      const int step = (best == 2 * k + 2) - (best == 2 * k + 1);
      weight_[k] = std::clamp(weight_[k] + step, -17, 16);
    }
    folded_ = {weight_[0] + weight_[1], weight_[2] - weight_[1], weight_[3] - weight_[2],
               -weight_[3]};
    // The last changes stand before the next window.
    std::copy_n(window_.changes.end() - kHistory, kHistory, window_.changes.begin());
    slot_ = 0;
  }

  // The format's weights w1..w5, each within -17..16.
  std::array<int, 5> weight_{};
  // w1..w4 on the last four changes: w1 h1 + .. + w4 h4 with h1 = c1, h2 = c1 - c2,
  // h3 = c2 - c3 and h4 = c3 - c4.
  std::array<int, kHistory> folded_{};
  AudioErrorWindow window_{};
  std::size_t slot_ = 0;  // the format's byte count modulo 32
  std::uint8_t lastByte_ = 0;
};
