#include "archive/unpack.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "archive/audio_predictor.h"
#include "archive/bit_input.h"
#include "archive/decode_table.h"
#include "archive/method20_tables.h"
#include "base/limits.h"

using namespace method20;

namespace {

// The fast loops start a step only this far before the end of the output space: a step makes
// at most 260 bytes, and a copy may write up to 15 bytes past its end.
constexpr std::ptrdiff_t kOutputMargin = 512;
// The extra bits after each main symbol: a short match's distance bits, a match's length bits.
constexpr std::array<std::uint8_t, kMainSymbols> kMainExtraBits = [] {
  std::array<std::uint8_t, kMainSymbols> bits{};
  for (int k = 0; k < 8; ++k) bits[kFirstShortMatch + k] = kShortDistanceBits[k];
  for (int k = 0; k < 28; ++k) bits[kFirstMatch + k] = kLengthBits[k];
  return bits;
}();
// A fast copy of at most 16 bytes from a source less than 16 bytes back repeats the source's
// bytes in the order that mask picks them: byte i of the copy is byte i % back of the source.
using Bytes16 = std::uint8_t __attribute__((vector_size(16)));
constexpr std::array<std::array<std::uint8_t, 16>, 17> kRepeatMasks = [] {
  std::array<std::array<std::uint8_t, 16>, 17> masks{};
  for (int back = 1; back <= 16; ++back) {
    for (int i = 0; i < 16; ++i) masks[back][i] = static_cast<std::uint8_t>(i % back);
  }
  return masks;
}();
// A longer copy from such a source goes on from the nearest whole number of its periods that
// is at least 8 bytes back, so that pieces of 8 never overlap what they copy.
constexpr std::array<std::uint32_t, 16> kWholePeriods = [] {
  std::array<std::uint32_t, 16> back{};
  for (int b = 1; b < 16; ++b) back[b] = b * (16 / b);
  return back;
}();

Bytes16 Shuffle(Bytes16 bytes, Bytes16 mask) {
#if defined(__clang__)
  // Clang has no generic byte shuffle. Its builds here are the fuzz targets, which should
  // check the shuffled form, so they take it even though this loop is slow.
  Bytes16 shuffled;
  for (int i = 0; i < 16; ++i) shuffled[i] = bytes[mask[i] & 15];
  return shuffled;
#else
  return __builtin_shuffle(bytes, mask);
#endif
}

// Streaming keeps the last window's worth of output before the bytes it decodes next.
constexpr std::size_t kStreamBlock = 3 * kWindowSize;
constexpr std::size_t kStreamBuffer = kWindowSize + kStreamBlock;
// Streamed output goes to the sink in pieces of about this size, while they are in the cache.
constexpr std::ptrdiff_t kEmitPiece = 256 << 10;

// The format's window is a ring of 1 MiB, zero at the start. Here the output itself is the
// window: a match reaches back into the bytes already decoded, and bytes before the first one
// read as the ring's zeros. A distance of 0 reaches a whole ring back.
class Unpacker {
 public:
  Unpacker(PackedInput& input, std::uint32_t packedSize, MatchCopies copies)
      : input_(input, packedSize),
        shuffled_(copies == MatchCopies::kFastest && ShufflesAreFast()) {}

  // The output is destination itself.
  std::uint32_t DecodeInto(std::uint8_t* destination, std::uint32_t size);
  // The output goes to sink through a buffer of kStreamBuffer bytes.
  std::uint32_t DecodeTo(ByteSink& sink, std::uint32_t size);

 private:
  // How the fast loop copies a match: in pieces of 8 and 16 bytes, or with a byte shuffle that
  // spares the choice among sources 1, 2 to 7, 8 to 15 and 16 or more bytes back, which is hard
  // to predict; the shuffle is one instruction only with SSSE3.
  enum class CopyForm { kPieces, kShuffled };
  void Run();
  template <CopyForm kForm>
  [[gnu::always_inline]] void RunWith();
  void RunShuffled();
  void ReadTableSet();
  static bool ShufflesAreFast();
  template <bool kFast, CopyForm kForm = CopyForm::kPieces>
  [[gnu::always_inline]] bool DecodeMain();
  template <bool kFast>
  bool DecodeAudio();
  template <int kChannels>
  bool DecodeAudioRounds();
  template <int kChannels, bool kInStep>
  bool DecodeAudioRounds(std::array<AudioPredictor, kChannels>& predictors);
  template <bool kFast, CopyForm kForm>
  std::uint8_t* Copy(std::uint8_t* out, const std::uint8_t* floor, std::uint32_t length,
                     std::uint32_t distance) const;
  // The shuffled form of a fast copy of a source no more than a window back.
  static void CopyShuffled(std::uint8_t* out, const std::uint8_t* end, std::uint32_t back);
  // Sets the output's end room bytes on, or at the entry's end when that comes first.
  void SetStop(std::size_t room);
  void Slide();
  void Emit(const std::uint8_t* end);
  // Where a fast loop stops: limit_, or sooner when a piece of streamed output is due.
  const std::uint8_t* FastLimit() const {
    return sink_ ? std::min<const std::uint8_t*>(limit_, emitted_ + kEmitPiece) : limit_;
  }

  static std::uint32_t NewDistanceBonus(std::uint32_t distance) {
    return (distance >= kLongDistance ? 1 : 0) + (distance >= kMediumDistance ? 1 : 0);
  }
  // The copies so far, as the repeat codes see them.
  struct MatchHistory {
    std::uint32_t lastDistance = 0;
    std::uint32_t lastLength = 0;
    std::array<std::uint32_t, 4> oldDistances{};
    std::uint32_t oldIndex = 0;

    void Remember(std::uint32_t length, std::uint32_t distance) {
      oldDistances[oldIndex++ & 3] = distance;
      lastDistance = distance;
      lastLength = length;
    }
  };

  BitInput input_;

  // The output: bytes before floor_ read as zeros; out_ is the next byte to decode; the fast
  // loops run while out_ is at most limit_; stop_ is the end of the entry when endsHere_,
  // else of the stream buffer, which Slide empties before limit_ is passed.
  std::uint8_t* floor_ = nullptr;
  std::uint8_t* out_ = nullptr;
  std::uint8_t* limit_ = nullptr;
  std::uint8_t* stop_ = nullptr;
  // The end of the memory the output may be written to, which may run on past stop_.
  const std::uint8_t* end_ = nullptr;
  bool endsHere_ = true;
  // The bytes still due after stop_; when streaming, the sink and the first byte not yet
  // handed to it.
  ByteSink* sink_ = nullptr;
  std::unique_ptr<std::uint8_t[]> buffer_;
  const std::uint8_t* emitted_ = nullptr;
  std::uint32_t dueAfterStop_ = 0;
  std::uint32_t delivered_ = 0;

  MatchHistory history_;

  DecodeTable main_, distance_, repeat_, bitLengths_;
  std::array<DecodeTable, kMaxChannels> audioTables_;
  std::array<std::uint8_t, kAllLengths> previousLengths_{};

  const bool shuffled_;
  bool audio_ = false;
  int channels_ = 1;
  int channel_ = 0;
  int channelDelta_ = 0;
  std::array<AudioPredictor, kMaxChannels> predictors_{};
};

std::uint32_t Unpacker::DecodeInto(std::uint8_t* destination, std::uint32_t size) {
  floor_ = out_ = destination;
  end_ = destination + size;
  dueAfterStop_ = size;
  SetStop(size);
  Run();
  return static_cast<std::uint32_t>(out_ - destination);
}

std::uint32_t Unpacker::DecodeTo(ByteSink& sink, std::uint32_t size) {
  buffer_.reset(new (std::nothrow) std::uint8_t[kStreamBuffer]);
  if (!buffer_) return 0;
  sink_ = &sink;
  floor_ = out_ = buffer_.get();
  end_ = out_ + kStreamBuffer;
  emitted_ = out_;
  dueAfterStop_ = size;
  SetStop(kStreamBuffer);
  Run();
  Emit(out_);
  return delivered_;
}

void Unpacker::Run() { shuffled_ ? RunShuffled() : RunWith<CopyForm::kPieces>(); }

#if defined(__x86_64__)
bool Unpacker::ShufflesAreFast() {
  static const bool fast = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3");
  }();
  return fast;
}

// The same decoding, compiled where the shuffle is one instruction.
[[gnu::target("ssse3")]] void Unpacker::RunShuffled() { RunWith<CopyForm::kShuffled>(); }
#else
bool Unpacker::ShufflesAreFast() { return false; }

void Unpacker::RunShuffled() { RunWith<CopyForm::kShuffled>(); }
#endif

template <Unpacker::CopyForm kForm>
inline void Unpacker::RunWith() {
  if (out_ == stop_) return;
  input_.FirstFill();
  ReadTableSet();
  for (;;) {
    if (out_ > limit_ && !endsHere_) Slide();
    if (out_ >= stop_) break;
    input_.Refill();
    if (input_.cursor().next <= input_.fastEnd() && out_ <= limit_) {
      const bool newTables = audio_ ? DecodeAudio<true>() : DecodeMain<true, kForm>();
      // A fast loop that may pass the entry's end (see SetStop) has its last step cut there,
      // as the careful steps cut it, and a table set met at or past the end is not read.
      if (out_ >= stop_) {
        out_ = stop_;
      } else if (newTables) {
        ReadTableSet();
      }
      if (sink_ && out_ - emitted_ >= kEmitPiece) Emit(out_);
      continue;
    }
    // Near an end of the input or of the output: one step at a time, with every check.
    if (input_.Exhausted()) break;
    if (audio_ ? DecodeAudio<false>() : DecodeMain<false>()) ReadTableSet();
  }
  // The format reads one more symbol here to carry its tables into a following solid entry;
  // entries never share state here, so that read would change nothing.
}

template <bool kFast, Unpacker::CopyForm kForm>
inline bool Unpacker::DecodeMain() {
  // Local copies, which the compiler can keep in registers: stores of output bytes could
  // alias any member.
  BitCursor bits = input_.cursor();
  MatchHistory history = history_;
  const std::uint8_t* const floor = floor_;
  std::uint8_t* out = out_;
  const std::uint8_t* const inputEnd = input_.fastEnd();
  const std::uint8_t* const limit = FastLimit();
  bool newTables = false;
  // Each step starts with at least 56 bits loaded and the next main symbol looked up: the
  // look-up for the step after a copy is made before the copy, so that the table load is on
  // its way while the copy's branches resolve. A step that leaves at least the 15 loaded bits
  // of a look-up, as all but some matches do, looks up before the cursor is topped up, so that
  // the look-up need not wait for that.
  bits.Load();
  DecodeTable::Code next = main_.Look(bits);
  do {
    if (next.symbol() < 256) {
      *out++ = static_cast<std::uint8_t>(next.symbol());
      DecodeTable::Skip(bits, next);
      // A second literal from the same load; anything else waits for the next step.
      next = main_.Look(bits);
      if (kFast && next.symbol() < 256) {
        *out++ = static_cast<std::uint8_t>(next.symbol());
        DecodeTable::Skip(bits, next);
        next = main_.Look(bits);
      }
      bits.Load();
      continue;
    }
    const auto [symbol, extra] = DecodeTable::Take(bits, next);
    // A symbol that a distance or a repeat's length follows took at most 20 of the 56 bits
    // with its extra bits; a distance takes at most 31 more and a repeat's length 20, which
    // leaves the 15 bits of the next look-up but after some matches.
    std::uint32_t length;
    std::uint32_t distance;
    if (symbol >= kFirstMatch) {
      length = kLengthBase[symbol - kFirstMatch] + 3 + extra;
      const auto d = distance_.DecodeWithExtra(bits);
      distance = kDistanceBase[d.value] + 1 + d.extra;
      length += NewDistanceBonus(distance);
      // A match may leave fewer bits than a look-up needs; most leave enough.
      if (bits.count >= 15) [[likely]] {
        next = main_.Look(bits);
        bits.Load();
      } else {
        bits.Load();
        next = main_.Look(bits);
      }
    } else {
      if (symbol == kNewTables) {
        newTables = true;
        break;
      }
      if (symbol == kRepeatLast) {
        length = history.lastLength;
        distance = history.lastDistance;
      } else if (symbol < kFirstShortMatch) {
        distance = history.oldDistances[(history.oldIndex - (symbol - 256)) & 3];
        const auto r = repeat_.DecodeWithExtra(bits);
        length = kLengthBase[r.value] + 2 + r.extra;
        length += NewDistanceBonus(distance) + (distance >= kRepeatDistance ? 1 : 0);
      } else {
        length = 2;
        distance = kShortDistanceBase[symbol - kFirstShortMatch] + 1 + extra;
      }
      next = main_.Look(bits);
      bits.Load();
    }
    history.Remember(length, distance);
    out = Copy<kFast, kForm>(out, floor, length, distance);
  } while (kFast && bits.next <= inputEnd && out <= limit);
  input_.cursor() = bits;
  history_ = history;
  out_ = out;
  return newTables;
}

// One byte per symbol through the channel's predictor. The fast form decodes whole rounds of
// the channels when it starts at the first; otherwise, and near an end, one byte at a time.
template <bool kFast>
bool Unpacker::DecodeAudio() {
  if (kFast && channel_ == 0) {
    switch (channels_) {
      case 1:
        return DecodeAudioRounds<1>();
      case 2:
        return DecodeAudioRounds<2>();
      case 3:
        return DecodeAudioRounds<3>();
      default:
        return DecodeAudioRounds<4>();
    }
  }
  BitCursor& bits = input_.cursor();
  bits.Load();
  const int symbol = audioTables_[channel_].Decode(bits);
  if (symbol == kAudioNewTables) return true;
  *out_++ = predictors_[channel_].Decode(symbol, channelDelta_);
  if (++channel_ == channels_) channel_ = 0;
  return false;
}

// Rounds of kChannels bytes from channel 0, unrolled, so that each channel's table and
// predictor sit at fixed places, and the predictors are local copies, which the stores of output
// bytes cannot alias. A round spans a multiple of three bytes: a load gives the bits of three
// symbols.
// Predictors that stand at one place in their windows, as they do unless the channel count has
// grown, are moved on together after each turn of the channels.
template <int kChannels>
bool Unpacker::DecodeAudioRounds() {
  std::array<AudioPredictor, kChannels> predictors;
  std::copy_n(predictors_.begin(), kChannels, predictors.begin());
  const bool inStep = std::all_of(predictors.begin(), predictors.end(), [&](const auto& p) {
    return p.place() == predictors[0].place();
  });
  const bool newTables = inStep ? DecodeAudioRounds<kChannels, true>(predictors)
                                : DecodeAudioRounds<kChannels, false>(predictors);
  std::copy_n(predictors.begin(), kChannels, predictors_.begin());
  return newTables;
}

template <int kChannels, bool kInStep>
bool Unpacker::DecodeAudioRounds(std::array<AudioPredictor, kChannels>& predictors) {
  constexpr int kRound = kChannels * 3;
  std::size_t place = predictors[0].place();
  int channelDelta = channelDelta_;
  BitCursor bits = input_.cursor();
  std::uint8_t* out = out_;
  const std::uint8_t* const inputEnd = input_.fastEnd();
  const std::uint8_t* const limit = FastLimit();
  bool newTables = false;
  int channel = 0;
  for (;;) {
    // Unrolled whole, which makes every channel index a constant.
#pragma GCC unroll 12
    for (int i = 0; i < kRound; ++i) {
      channel = i % kChannels;
      if (i % 3 == 0) {
        if (i > 0 && bits.next > inputEnd) goto stop;
        bits.Load();
      }
      const int symbol = audioTables_[channel].Decode(bits);
      if (symbol == kAudioNewTables) {
        newTables = true;
        goto stop;
      }
      if constexpr (kInStep) {
        *out++ = predictors[channel].DecodeAt(place, symbol, channelDelta);
        if (channel == kChannels - 1) {
          // Only the end of the window has them do more than count; the count is place.
          if (place == AudioPredictor::kPlaces - 1) {
            for (auto& predictor : predictors) predictor.MoveOn(place);
            place = 0;
          } else {
            ++place;
          }
        }
      } else {
        *out++ = predictors[channel].Decode(symbol, channelDelta);
      }
    }
    channel = 0;
    if (bits.next > inputEnd || out > limit) break;
  }
stop:
  if constexpr (kInStep) {
    // The channels before the one that stopped the round have taken their byte at place.
    for (int k = 0; k < kChannels; ++k) {
      if (k < channel) {
        predictors[k].MoveOn(place);
      } else {
        predictors[k].StandAt(place);
      }
    }
  }
  channel_ = channel;
  channelDelta_ = channelDelta;
  input_.cursor() = bits;
  out_ = out;
  return newTables;
}

template <bool kFast, Unpacker::CopyForm kForm>
std::uint8_t* Unpacker::Copy(std::uint8_t* out, const std::uint8_t* floor, std::uint32_t length,
                             std::uint32_t distance) const {
  const std::uint32_t back = ((distance - 1) & kWindowMask) + 1;
  if constexpr (!kFast) length = std::min<std::uint32_t>(length, stop_ - out);
  std::uint8_t* const end = out + length;
  if (back > static_cast<std::size_t>(out - floor)) [[unlikely]] {
    // Reaching back before the first byte: the ring's zeros, then the bytes decoded since.
    const auto zeros = std::min<std::size_t>(length, back - (out - floor));
    std::memset(out, 0, zeros);
    for (std::size_t i = zeros; i < length; ++i) out[i] = floor[i - zeros];
    return end;
  }
  if constexpr (kFast && kForm == CopyForm::kShuffled) {
    CopyShuffled(out, end, back);
    return end;
  }
  const std::uint8_t* from = out - back;
  if (kFast && back >= 16) {
    // Whole pieces of 16 bytes (8, or a byte repeated, for nearer sources), the last one
    // running past the end into space not yet decoded.
    do {
      std::memcpy(out, from, 16);
      out += 16;
      from += 16;
    } while (out < end);
  } else if (kFast && back == 1) {
    const std::uint64_t run = *from * std::uint64_t{0x0101010101010101};
    do {
      std::memcpy(out, &run, 8);
      out += 8;
    } while (out < end);
  } else if (kFast && back >= 8) {
    do {
      std::memcpy(out, from, 8);
      out += 8;
      from += 8;
    } while (out < end);
  } else {
    // Overlapping: a forward copy byte by byte repeats the pattern, as the format wants.
    for (; out < end; ++out, ++from) *out = *from;
  }
  return end;
}

// The first 16 bytes are one shuffle of the 16 from the source, which repeats a source nearer
// than that; they may run past the end into space not yet decoded.
[[gnu::always_inline]] inline void Unpacker::CopyShuffled(std::uint8_t* out,
                                                          const std::uint8_t* end,
                                                          std::uint32_t back) {
  const std::uint8_t* from = out - back;
  Bytes16 bytes;
  Bytes16 mask;
  std::memcpy(&bytes, from, 16);
  std::memcpy(&mask, kRepeatMasks[std::min<std::uint32_t>(back, 16)].data(), 16);
  const Bytes16 copied = Shuffle(bytes, mask);
  std::memcpy(out, &copied, 16);
  if (end - out <= 16) [[likely]]
    return;
  out += 16;
  if (back >= 16) {
    from += 16;
    do {
      std::memcpy(out, from, 16);
      out += 16;
      from += 16;
    } while (out < end);
    return;
  }
  from = out - kWholePeriods[back];
  do {
    std::memcpy(out, from, 8);
    out += 8;
    from += 8;
  } while (out < end);
}

// Hands the decoded bytes to the sink and keeps the last window's worth before the next ones.
void Unpacker::Slide() {
  Emit(out_);
  dueAfterStop_ += static_cast<std::uint32_t>(stop_ - out_);
  std::uint8_t* const start = buffer_.get();
  std::memmove(start, out_ - kWindowSize, kWindowSize);
  floor_ = start;
  out_ = start + kWindowSize;
  emitted_ = out_;
  SetStop(kStreamBlock);
}

void Unpacker::SetStop(std::size_t room) {
  const auto next = static_cast<std::uint32_t>(std::min<std::size_t>(dueAfterStop_, room));
  stop_ = out_ + next;
  dueAfterStop_ -= next;
  endsHere_ = dueAfterStop_ == 0;
  // Where the entry ends here and the memory runs on a margin past its end, a fast step may
  // start at any byte before the end: a small entry then decodes in the fast loops too.
  if (endsHere_ && next > 0 && end_ - stop_ >= kOutputMargin) {
    limit_ = stop_ - 1;
  } else {
    limit_ = next >= kOutputMargin ? stop_ - kOutputMargin : nullptr;
  }
}

void Unpacker::Emit(const std::uint8_t* end) {
  const auto count = static_cast<std::size_t>(end - emitted_);
  if (count == 0) return;
  sink_->Write(emitted_, count);
  delivered_ += static_cast<std::uint32_t>(count);
  emitted_ = end;
}

void Unpacker::ReadTableSet() {
  BitCursor& bits = input_.cursor();
  input_.Refill();
  bits.Load();
  const std::uint32_t header = bits.Peek();
  audio_ = (header & 0x8000) != 0;
  if ((header & 0x4000) == 0) previousLengths_.fill(0);
  bits.Skip(2);

  int tableSize = kTableSize;
  if (audio_) {
    channels_ = static_cast<int>((header >> 12) & 3) + 1;
    if (channel_ >= channels_) channel_ = 0;
    bits.Skip(2);
    tableSize = kAudioSymbols * channels_;
  }

  std::array<std::uint8_t, kBitLengthSymbols> bitLengths;
  for (auto& length : bitLengths) {
    input_.Refill();
    bits.Load();
    length = static_cast<std::uint8_t>(bits.Bits(4));
  }
  bitLengths_.Build(bitLengths.data(), kBitLengthSymbols);

  // Lengths past this set's size read as 0 when the next set is delta-coded.
  std::array<std::uint8_t, kAllLengths> lengths{};
  // A local cursor, which the compiler keeps in registers; only within a load of the buffered
  // input's end does it go back to the input, to read on or to find the data ended.
  BitCursor local = bits;
  for (int i = 0; i < tableSize;) {
    if (local.next > input_.fastEnd()) {
      bits = local;
      // Past the end of the data the set would be made of zeros; decoding stops there anyway.
      if (input_.Exhausted()) return;
      input_.Refill();
      local = bits;
    }
    local.Load();
    const int symbol = bitLengths_.Decode(local);
    if (symbol < kRepeatPrevious) {
      lengths[i] = static_cast<std::uint8_t>((symbol + previousLengths_[i]) & 0xF);
      ++i;
      continue;
    }
    int run;
    std::uint8_t value = 0;
    if (symbol == kRepeatPrevious) {
      run = static_cast<int>(local.Bits(2)) + 3;
      // At the very first position there is no previous length; 0 stands in.
      value = i > 0 ? lengths[i - 1] : 0;
    } else if (symbol == kZerosShort) {
      run = static_cast<int>(local.Bits(3)) + 3;
    } else {
      run = static_cast<int>(local.Bits(7)) + 11;
    }
    for (; run > 0 && i < tableSize; --run) lengths[i++] = value;
  }
  bits = local;

  if (audio_) {
    for (int c = 0; c < channels_; ++c) {
      audioTables_[c].Build(lengths.data() + kAudioSymbols * c, kAudioSymbols);
    }
  } else {
    main_.Build(lengths.data(), kMainSymbols, kMainExtraBits.data());
    distance_.Build(lengths.data() + kMainSymbols, kDistanceSymbols, kDistanceBits.data());
    repeat_.Build(lengths.data() + kMainSymbols + kDistanceSymbols, kRepeatSymbols,
                  kLengthBits.data());
  }
  previousLengths_ = lengths;
}

// The format counts the bytes still due as a signed 32-bit number that starts at one less
// than the entry's size and decodes while it is not negative.
std::uint32_t BytesDue(std::uint32_t unpackedSize) {
  return static_cast<std::int32_t>(unpackedSize - 1) >= 0 ? unpackedSize : 0;
}

}  // namespace

std::uint32_t UnpackLimit(std::uint32_t packedSize, std::uint32_t unpackedSize) {
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(
      BytesDue(unpackedSize), packedSize * limits::kMostBytesPerPackedByte));
}

std::uint32_t UnpackEntry(PackedInput& input, std::uint8_t* destination, std::uint32_t packedSize,
                          std::uint32_t unpackedSize, MatchCopies copies) {
  // The decoder's tables are large; keep them off the stack.
  auto unpacker = std::make_unique<Unpacker>(input, packedSize, copies);
  return unpacker->DecodeInto(destination, UnpackLimit(packedSize, unpackedSize));
}

std::uint32_t UnpackEntry(PackedInput& input, ByteSink& sink, std::uint32_t packedSize,
                          std::uint32_t unpackedSize, MatchCopies copies) {
  auto unpacker = std::make_unique<Unpacker>(input, packedSize, copies);
  return unpacker->DecodeTo(sink, UnpackLimit(packedSize, unpackedSize));
}
