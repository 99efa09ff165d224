#include "archive/unpack.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>

#include "archive/audio_predictor.h"
#include "archive/bit_input.h"
#include "archive/decode_table.h"
#include "archive/method20_tables.h"

using namespace method20;

namespace {

// Refill thresholds: a main step reads at most 7 bytes, a table-set header 10, a code-length
// symbol 3, so each keeps every peek inside the buffer.
constexpr int kStepRefillAt = 8162;
constexpr int kTableSetRefillAt = 8167;
constexpr int kLengthRefillAt = 8187;
// A single step produces at most 260 bytes; flushing this close to overtaking is enough.
constexpr std::uint32_t kFlushMargin = 270;

class Unpacker {
 public:
  Unpacker(PackedInput& input, std::uint8_t* window, std::uint8_t* destination,
           std::uint32_t packedSize, std::uint32_t unpackedSize)
      : input_(input, packedSize),
        window_(window),
        output_(destination),
        outputLeft_(unpackedSize) {}

  void Run(std::uint32_t unpackedSize);

 private:
  void ReadTableSet();
  void DecodeMainSymbol();
  void DecodeAudioRun();
  void CopyMatch(std::uint32_t length, std::uint32_t distance);
  void Flush();
  void Output(const std::uint8_t* bytes, std::uint32_t count);

  static std::uint32_t NewDistanceBonus(std::uint32_t distance) {
    return (distance >= kLongDistance ? 1 : 0) + (distance >= kMediumDistance ? 1 : 0);
  }

  BitInput input_;
  std::uint8_t* window_;
  std::uint32_t write_ = 0;
  std::uint32_t flushed_ = 0;
  std::int32_t remaining_ = 0;
  std::uint8_t* output_;
  std::uint32_t outputLeft_;

  std::uint32_t lastDistance_ = 0;
  std::uint32_t lastLength_ = 0;
  std::array<std::uint32_t, 4> oldDistances_{};
  std::uint32_t oldIndex_ = 0;

  DecodeTable main_, distance_, repeat_, bitLengths_;
  std::array<DecodeTable, kMaxChannels> audioTables_;
  std::array<std::uint8_t, kAllLengths> previousLengths_{};

  bool audio_ = false;
  int channels_ = 1;
  int channel_ = 0;
  int channelDelta_ = 0;
  std::array<AudioPredictor, kMaxChannels> predictors_{};
};

void Unpacker::Run(std::uint32_t unpackedSize) {
  input_.FirstFill();
  ReadTableSet();
  remaining_ = static_cast<std::int32_t>(unpackedSize - 1);
  while (remaining_ >= 0) {
    write_ &= kWindowMask;
    if (input_.bytePosition() > kStepRefillAt) input_.Refill();
    // The packed data ended early: what has been decoded stands, the rest stays as it was.
    if (input_.Exhausted()) break;
    if (((flushed_ - write_) & kWindowMask) < kFlushMargin && flushed_ != write_) Flush();
    if (audio_) {
      DecodeAudioRun();
    } else {
      DecodeMainSymbol();
    }
  }
  // The format reads one more symbol here to carry its tables into a following solid entry;
  // entries never share state here, so that read would change nothing.
  Flush();
}

// Audio bytes, one per symbol, until the main loop has something to do: a refill, the end of the
// input, a flush, a new table set or the end of the entry. The predictors, the channel and the
// write position are worked on as local copies, which the compiler can keep out of memory
// while bytes are stored into the window.
void Unpacker::DecodeAudioRun() {
  auto predictors = predictors_;
  int channel = channel_;
  int channelDelta = channelDelta_;
  std::uint32_t write = write_;
  std::int32_t remaining = remaining_;
  bool newTables = false;
  do {
    const int symbol = audioTables_[channel].Decode(input_);
    if (symbol == kAudioNewTables) {
      newTables = true;
      break;
    }
    window_[write] = predictors[channel].Decode(symbol, channelDelta);
    write = (write + 1) & kWindowMask;
    if (++channel == channels_) channel = 0;
    --remaining;
  } while (remaining >= 0 && input_.bytePosition() <= kStepRefillAt && !input_.Exhausted() &&
           (((flushed_ - write) & kWindowMask) >= kFlushMargin || flushed_ == write));
  predictors_ = predictors;
  channel_ = channel;
  channelDelta_ = channelDelta;
  write_ = write;
  remaining_ = remaining;
  if (newTables) ReadTableSet();
}

void Unpacker::DecodeMainSymbol() {
  const int symbol = main_.Decode(input_);
  if (symbol < 256) {
    window_[write_++] = static_cast<std::uint8_t>(symbol);
    --remaining_;
  } else if (symbol >= kFirstMatch) {
    const int slot = symbol - kFirstMatch;
    std::uint32_t length = kLengthBase[slot] + 3 + input_.Bits(kLengthBits[slot]);
    const int d = distance_.Decode(input_);
    const std::uint32_t distance = kDistanceBase[d] + 1 + input_.Bits(kDistanceBits[d]);
    length += NewDistanceBonus(distance);
    CopyMatch(length, distance);
  } else if (symbol == kNewTables) {
    ReadTableSet();
  } else if (symbol == kRepeatLast) {
    CopyMatch(lastLength_, lastDistance_);
  } else if (symbol < kFirstShortMatch) {
    const std::uint32_t distance = oldDistances_[(oldIndex_ - (symbol - 256)) & 3];
    const int r = repeat_.Decode(input_);
    std::uint32_t length = kLengthBase[r] + 2 + input_.Bits(kLengthBits[r]);
    length += NewDistanceBonus(distance) + (distance >= kRepeatDistance ? 1 : 0);
    CopyMatch(length, distance);
  } else {
    const int k = symbol - kFirstShortMatch;
    CopyMatch(2, kShortDistanceBase[k] + 1 + input_.Bits(kShortDistanceBits[k]));
  }
}

void Unpacker::ReadTableSet() {
  if (input_.bytePosition() > kTableSetRefillAt) input_.Refill();
  const std::uint32_t header = input_.Peek();
  audio_ = (header & 0x8000) != 0;
  if ((header & 0x4000) == 0) previousLengths_.fill(0);
  input_.Skip(2);

  int tableSize = kTableSize;
  if (audio_) {
    channels_ = static_cast<int>((header >> 12) & 3) + 1;
    if (channel_ >= channels_) channel_ = 0;
    input_.Skip(2);
    tableSize = kAudioSymbols * channels_;
  }

  std::array<std::uint8_t, kBitLengthSymbols> bitLengths;
  for (auto& length : bitLengths) {
    length = static_cast<std::uint8_t>(input_.Peek() >> 12);
    input_.Skip(4);
  }
  bitLengths_.Build(bitLengths.data(), kBitLengthSymbols);

  // Lengths past this set's size read as 0 when the next set is delta-coded.
  std::array<std::uint8_t, kAllLengths> lengths{};
  for (int i = 0; i < tableSize;) {
    if (input_.bytePosition() > kLengthRefillAt) input_.Refill();
    const int symbol = bitLengths_.Decode(input_);
    if (symbol < kRepeatPrevious) {
      lengths[i] = static_cast<std::uint8_t>((symbol + previousLengths_[i]) & 0xF);
      ++i;
      continue;
    }
    int run;
    std::uint8_t value = 0;
    if (symbol == kRepeatPrevious) {
      run = static_cast<int>(input_.Peek() >> 14) + 3;
      input_.Skip(2);
      // At the very first position there is no previous length; 0 stands in.
      value = i > 0 ? lengths[i - 1] : 0;
    } else if (symbol == kZerosShort) {
      run = static_cast<int>(input_.Peek() >> 13) + 3;
      input_.Skip(3);
    } else {
      run = static_cast<int>(input_.Peek() >> 9) + 11;
      input_.Skip(7);
    }
    for (; run > 0 && i < tableSize; --run) lengths[i++] = value;
  }

  if (audio_) {
    for (int c = 0; c < channels_; ++c) {
      audioTables_[c].Build(lengths.data() + kAudioSymbols * c, kAudioSymbols);
    }
  } else {
    main_.Build(lengths.data(), kMainSymbols);
    distance_.Build(lengths.data() + kMainSymbols, kDistanceSymbols);
    repeat_.Build(lengths.data() + kMainSymbols + kDistanceSymbols, kRepeatSymbols);
  }
  previousLengths_ = lengths;
}

void Unpacker::CopyMatch(std::uint32_t length, std::uint32_t distance) {
  oldDistances_[oldIndex_++ & 3] = distance;
  lastDistance_ = distance;
  lastLength_ = length;
  remaining_ -= static_cast<std::int32_t>(length);

  std::uint32_t from = (write_ - distance) & kWindowMask;
  const std::uint32_t at = write_;
  if (at + length <= kWindowSize && from + length <= kWindowSize) {
    // Neither side wraps around the window's end.
    write_ = (at + length) & kWindowMask;
    std::uint8_t* to = window_ + at;
    const std::uint8_t* source = window_ + from;
    if (from + length <= at || at + length <= from) {
      std::memcpy(to, source, length);
    } else if (distance == 1) {
      std::memset(to, *source, length);
    } else {
      // Overlapping: a forward copy byte by byte repeats the pattern, as the format wants.
      for (std::uint32_t i = 0; i < length; ++i) to[i] = source[i];
    }
    return;
  }
  for (std::uint32_t i = 0; i < length; ++i) {
    window_[write_] = window_[from];
    write_ = (write_ + 1) & kWindowMask;
    from = (from + 1) & kWindowMask;
  }
}

void Unpacker::Flush() {
  write_ &= kWindowMask;
  if (write_ < flushed_) {
    Output(window_ + flushed_, kWindowSize - flushed_);
    Output(window_, write_);
  } else {
    Output(window_ + flushed_, write_ - flushed_);
  }
  flushed_ = write_;
}

void Unpacker::Output(const std::uint8_t* bytes, std::uint32_t count) {
  count = std::min(count, outputLeft_);
  if (count == 0) return;
  std::memcpy(output_, bytes, count);
  output_ += count;
  outputLeft_ -= count;
}

}  // namespace

void UnpackEntry(PackedInput& input, std::uint8_t* destination, std::uint32_t packedSize,
                 std::uint32_t unpackedSize) {
  std::unique_ptr<std::uint8_t[]> window(new (std::nothrow) std::uint8_t[kWindowSize]());
  if (!window) return;
  // The decoder's tables are large; keep them off the stack.
  auto unpacker =
      std::make_unique<Unpacker>(input, window.get(), destination, packedSize, unpackedSize);
  unpacker->Run(unpackedSize);
}
