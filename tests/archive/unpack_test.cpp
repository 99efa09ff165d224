#include "archive/unpack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "archive/memory_input.h"
#include "support/method20_stream.h"
#include "support/reference_audio_predictor.h"

using namespace method20;

namespace {

constexpr std::uint8_t kUntouched = 0xEE;

// Keeps what the streaming decoder hands on, and the size of its largest piece.
class CollectingSink : public ByteSink {
 public:
  void Write(const std::uint8_t* bytes, std::size_t count) override {
    bytes_.insert(bytes_.end(), bytes, bytes + count);
    largest_ = std::max(largest_, count);
  }
  std::vector<std::uint8_t> bytes_;
  std::size_t largest_ = 0;
};

// Decodes into a buffer with a guard area behind the declared size, and streamed to a sink,
// whose buffer runs on past the end of an entry of this size: both must give the same bytes.
std::vector<std::uint8_t> Decode(const std::vector<std::uint8_t>& packed,
                                 std::uint32_t unpackedSize, std::uint32_t packedSize) {
  std::vector<std::uint8_t> out(unpackedSize + 64, kUntouched);
  MemoryInput input(packed);
  UnpackEntry(input, out.data(), packedSize, unpackedSize);
  for (std::size_t i = unpackedSize; i < out.size(); ++i) {
    EXPECT_EQ(out[i], kUntouched) << "written past the entry at " << i;
  }
  out.resize(unpackedSize);
  MemoryInput again(packed);
  CollectingSink sink;
  UnpackEntry(again, sink, packedSize, unpackedSize);
  EXPECT_TRUE(sink.bytes_ == out) << "streamed output differs";
  return out;
}

std::vector<std::uint8_t> Decode(const Method20Stream& stream, std::uint32_t unpackedSize) {
  const auto packed = stream.Bytes();
  return Decode(packed, unpackedSize, static_cast<std::uint32_t>(packed.size()));
}

std::vector<std::uint8_t> Text(const std::string& text) { return {text.begin(), text.end()}; }

// The main symbol of a new-distance match of length 3 to 10 (slots without extra bits).
constexpr int MatchSlot(int length) { return kFirstMatch + length - 3; }

TEST(UnpackEntry, EmptyEntryReadsItsTablesAndWritesNothing) {
  Method20Stream stream;
  stream.MainTables({'a'}, {0}, {0});
  EXPECT_TRUE(Decode(stream, 0).empty());
}

TEST(UnpackEntry, LiteralsAndOverlappingMatchRepeatThePattern) {
  Method20Stream stream;
  stream.MainTables({'a', 'b', MatchSlot(7)}, {1}, {0});
  stream.Main('a');
  stream.Main('b');
  stream.Main(MatchSlot(7));  // length 7, distance 2: "abababa"
  stream.Distance(1);
  EXPECT_EQ(Decode(stream, 9), Text("ababababa"));
}

TEST(UnpackEntry, MatchBeforeTheFirstByteReadsTheZeroedWindowEnd) {
  Method20Stream stream;
  stream.MainTables({'x', MatchSlot(4)}, {4}, {0});
  stream.Main('x');
  stream.Main(MatchSlot(4));  // distance symbol 4: base 4 + 1 + 1 extra bit
  stream.Distance(4);
  stream.Bits(0, 1);  // distance 5 reaches back across the start of the window
  EXPECT_EQ(Decode(stream, 5), (std::vector<std::uint8_t>{'x', 0, 0, 0, 0}));
}

TEST(UnpackEntry, LastStepCutToTheDeclaredSize) {
  Method20Stream stream;
  stream.MainTables({'z', MatchSlot(10)}, {0}, {0});
  stream.Main('z');
  stream.Main(MatchSlot(10));  // slot 7 is length 10
  stream.Distance(0);
  EXPECT_EQ(Decode(stream, 4), Text("zzzz"));
}

TEST(UnpackEntry, RepeatLastAfterTablesCopiesNothing) {
  Method20Stream stream;
  stream.MainTables({'q', kRepeatLast}, {0}, {0});
  stream.Main(kRepeatLast);  // last length is still 0
  stream.Main('q');
  EXPECT_EQ(Decode(stream, 1), Text("q"));
}

TEST(UnpackEntry, RepeatCodesReuseTheLastDistances) {
  Method20Stream stream;
  stream.MainTables(
      {'a', 'b', 'c', 'd', 'x', MatchSlot(3), kRepeatLast, kFirstOldDistance + 1, kFirstShortMatch},
      {3}, {1});
  for (const char c : std::string("abcd")) stream.Main(c);
  stream.Main(MatchSlot(3));  // length 3, distance symbol 3: distance 4
  stream.Distance(3);
  stream.Main(kFirstShortMatch);  // length 2, distance 1 + 1 extra
  stream.Bits(1, 2);
  stream.Main('x');
  stream.Main(kFirstOldDistance + 1);  // the second most recent distance (4)
  stream.Repeat(1);                    // length 3
  stream.Main(kRepeatLast);            // length 3, distance 4 once more
  EXPECT_EQ(Decode(stream, 16), Text("abcdabcbcxcbcxcb"));
}

TEST(UnpackEntry, OutputLargerThanTheWindowFlushesInOrder) {
  // 0..255 once, then copies of the last 256 bytes: any byte lost, doubled or moved while the
  // window wraps and flushes shows as a broken cycle. Streamed, the output passes through a
  // buffer of a few MiB several times, in pieces no larger than it.
  constexpr int kLongSlot = kFirstMatch + 27;  // length 224 + 3 + 5 extra bits
  constexpr int kDistanceSlot = 15;            // distance 192 + 1 + 6 extra bits
  std::vector<int> literals;
  for (int i = 0; i < 256; ++i) literals.push_back(i);
  literals.push_back(kLongSlot);
  Method20Stream stream;
  stream.MainTables(literals, {kDistanceSlot}, {0});
  for (int i = 0; i < 256; ++i) stream.Main(i);
  constexpr std::uint32_t kSize = 9 * kWindowSize + 12345;
  for (std::uint32_t done = 256; done < kSize; done += 256) {
    stream.Main(kLongSlot);
    stream.Bits(29, 5);  // length 256
    stream.Distance(kDistanceSlot);
    stream.Bits(63, 6);  // distance 256
  }
  const auto out = Decode(stream, kSize);
  for (std::uint32_t i = 0; i < kSize; ++i) {
    ASSERT_EQ(out[i], i % 256) << "at " << i;
  }
  const auto packed = stream.Bytes();
  MemoryInput input(packed);
  CollectingSink sink;
  EXPECT_EQ(UnpackEntry(input, sink, static_cast<std::uint32_t>(packed.size()), kSize), kSize);
  EXPECT_TRUE(sink.bytes_ == out);
  EXPECT_LE(sink.largest_, 4 * kWindowSize);
}

TEST(UnpackEntry, FarMatchesAcrossTheStreamedBufferMatchTheWholeOutput) {
  // Distances up to the whole window (0x100000, and 0 for an old distance never set), taken
  // where the streaming buffer has just been emptied.
  Method20Stream stream;
  constexpr int kFar = 47;  // distance 983040 + 1 + 16 extra bits
  stream.MainTables({'a', 'b', 'c', MatchSlot(10), kFirstOldDistance + 3, kNewTables}, {kFar}, {5});
  constexpr std::uint32_t kSize = 6 * kWindowSize;
  std::uint32_t done = 0;
  for (int i = 0; done + 16 < kSize; ++i) {
    if (i % 7 == 0) {
      stream.Main(MatchSlot(10));  // 11 bytes from up to a window back
      stream.Distance(kFar);
      stream.Bits((i * 40503u) & 0xFFFF, 16);
      done += 11;
    } else if (i % 11 == 0) {
      stream.Main(kFirstOldDistance + 3);  // the fourth last distance: 0 at first
      stream.Repeat(5);
      done += 7 + (i < 50 ? 0 : 2);
    } else {
      stream.Main("abc"[i % 3]);
      ++done;
    }
  }
  const auto packed = stream.Bytes();
  const auto out = Decode(packed, kSize, static_cast<std::uint32_t>(packed.size()));
  MemoryInput input(packed);
  CollectingSink sink;
  UnpackEntry(input, sink, static_cast<std::uint32_t>(packed.size()), kSize);
  EXPECT_TRUE(sink.bytes_ == out);
}

TEST(UnpackEntry, DeltaTableSetsAddToThePreviousLengths) {
  Method20Stream stream;
  stream.MainTables({'a', kNewTables}, {0}, {0});
  stream.Main('a');
  stream.Main(kNewTables);
  stream.MainTables({'b', 'c', 'd', kNewTables}, {0}, {0}, /*delta=*/true);
  stream.Main('d');
  stream.Main(kNewTables);
  stream.MainTables({'e'}, {0}, {0});  // without the delta bit: from all-zero lengths
  stream.Main('e');
  EXPECT_EQ(Decode(stream, 3), Text("ade"));
}

TEST(UnpackEntry, LeadingRepeatOfTheFirstLengthRepeatsZero) {
  Method20Stream stream;
  stream.MainTables({'k', 'l'}, {0}, {0}, false, /*leadingRepeat=*/3);
  stream.Main('l');
  stream.Main('k');
  EXPECT_EQ(Decode(stream, 2), Text("lk"));
}

TEST(UnpackEntry, AudioChannelsTakeTurnsAndRestartWhenFewer) {
  Method20Stream stream;
  // Each channel's table holds a different delta, which shows the order of the channels.
  stream.AudioTables({{1, kAudioNewTables}, {2, kAudioNewTables}, {3, kAudioNewTables}});
  stream.Audio(0, 1);
  stream.Audio(1, 2);
  stream.Audio(2, 3);
  stream.Audio(0, 1);
  stream.Audio(1, 2);
  stream.Audio(2, kAudioNewTables);
  // Two channels now: the next channel index (2) is out of range and restarts at 0.
  stream.AudioTables({{5}, {6}});
  stream.Audio(0, 5);
  // Each channel's first byte is the negated delta; later bytes follow the channel's own
  // history, so a channel taken out of turn would give other values.
  EXPECT_EQ(Decode(stream, 6), (std::vector<std::uint8_t>{255, 254, 253, 254, 252, 249}));
}

// Long audio blocks of every channel count, switched mid-round and with a normal block between,
// against the format's predictor: the decoder's unrolled rounds, the steps that bring them back
// to the first channel, the predictors' state across blocks, and channels that come back after
// a block with fewer, whose predictors stand elsewhere in their windows than the others.
TEST(UnpackEntry, AudioBlocksOfEveryChannelCountFollowTheFormat) {
  struct Block {
    int channels;  // 0: a normal block of literals
    int bytes;
  };
  const Block kBlocks[] = {{4, 3001}, {3, 2000}, {1, 1501}, {0, 10}, {2, 2999}, {4, 777}, {3, 50}};
  std::vector<int> everySymbol(kAudioSymbols);
  std::iota(everySymbol.begin(), everySymbol.end(), 0);
  Method20Stream stream;
  std::vector<std::uint8_t> expected;
  std::array<ReferenceAudioPredictor, kMaxChannels> reference{};
  int shared = 0;
  int channel = 0;
  std::mt19937 random(7);
  for (std::size_t b = 0; b < std::size(kBlocks); ++b) {
    const Block& block = kBlocks[b];
    const bool last = b + 1 == std::size(kBlocks);
    if (block.channels == 0) {
      stream.MainTables({'n', kNewTables}, {0}, {0});
      for (int i = 0; i < block.bytes; ++i) stream.Main('n');
      expected.insert(expected.end(), block.bytes, 'n');
      stream.Main(kNewTables);
      continue;
    }
    stream.AudioTables(std::vector<std::vector<int>>(block.channels, everySymbol));
    if (channel >= block.channels) channel = 0;
    for (int i = 0; i < block.bytes; ++i) {
      // Mostly small deltas, as sound has, and now and then any.
      const int delta = random() % 8 == 0 ? random() & 0xFF : (random() % 7 + 253) & 0xFF;
      stream.Audio(channel, delta);
      expected.push_back(reference[channel].Decode(delta, shared));
      if (++channel == block.channels) channel = 0;
    }
    if (!last) stream.Audio(channel, kAudioNewTables);
  }
  const auto packed = stream.Bytes();
  const auto size = static_cast<std::uint32_t>(expected.size());
  EXPECT_TRUE(Decode(packed, size, static_cast<std::uint32_t>(packed.size())) == expected);
  MemoryInput input(packed);
  CollectingSink sink;
  UnpackEntry(input, sink, static_cast<std::uint32_t>(packed.size()), size);
  EXPECT_TRUE(sink.bytes_ == expected);
}

// The index of the last slot whose base is at most value.
template <std::size_t kSize>
int SlotOf(const std::array<std::uint32_t, kSize>& bases, std::uint32_t value) {
  return static_cast<int>(std::upper_bound(bases.begin(), bases.end(), value) - bases.begin()) - 1;
}

TEST(UnpackEntry, EveryCopyFormRepeatsNearAndFarSourcesAlike) {
  // New-distance matches of every distance up to 40 and a few beyond, each at lengths around
  // the copies' pieces of 8 and 16, after 64 different literals.
  std::vector<int> mainSymbols, distanceSymbols;
  for (int c = 0; c < 64; ++c) mainSymbols.push_back('!' + c);
  for (int k = 0; k < 28; ++k) mainSymbols.push_back(kFirstMatch + k);
  for (int d = 0; d < 16; ++d) distanceSymbols.push_back(d);
  Method20Stream stream;
  stream.MainTables(mainSymbols, distanceSymbols, {0});
  std::vector<std::uint8_t> expected;
  for (int c = 0; c < 64; ++c) {
    stream.Main('!' + c);
    expected.push_back(static_cast<std::uint8_t>('!' + c));
  }
  std::vector<std::uint32_t> distances(40);
  std::iota(distances.begin(), distances.end(), 1u);
  distances.insert(distances.end(), {63, 64, 100, 200});
  for (const std::uint32_t distance : distances) {
    for (const std::uint32_t length : {3u, 7u, 8u, 9u, 15u, 16u, 17u, 24u, 33u, 100u, 257u}) {
      const int slot = SlotOf(kLengthBase, length - 3);
      stream.Main(kFirstMatch + slot);
      stream.Bits(length - 3 - kLengthBase[slot], kLengthBits[slot]);
      const int d = SlotOf(kDistanceBase, distance - 1);
      stream.Distance(d);
      stream.Bits(distance - 1 - kDistanceBase[d], kDistanceBits[d]);
      for (std::uint32_t i = 0; i < length; ++i)
        expected.push_back(expected[expected.size() - distance]);
    }
  }
  const auto packed = stream.Bytes();
  const auto size = static_cast<std::uint32_t>(expected.size());
  for (const MatchCopies copies : {MatchCopies::kFastest, MatchCopies::kPieces}) {
    std::vector<std::uint8_t> out(size + 64, kUntouched);
    MemoryInput input(packed);
    EXPECT_EQ(
        UnpackEntry(input, out.data(), static_cast<std::uint32_t>(packed.size()), size, copies),
        size);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), out.begin()));
    EXPECT_TRUE(std::all_of(out.begin() + size, out.end(), [](auto b) { return b == kUntouched; }));
  }
}

TEST(UnpackEntry, CopiesWithTheLongestCodesAndMostExtraBitsReadOnRight) {
  // With codes of 15 bits, a match whose length and distance both have the most extra bits
  // takes 51 of the 56 bits a step starts with, too many to look the next symbol up from.
  std::vector<int> mainSymbols, distanceSymbols;
  for (int c = 0; c < 256; ++c) mainSymbols.push_back(c);
  for (int k = 24; k < 28; ++k) mainSymbols.push_back(kFirstMatch + k);
  for (int d = 34; d < 37; ++d) distanceSymbols.push_back(d);
  Method20Stream stream;
  stream.SetCodeLength(15);
  stream.MainTables(mainSymbols, distanceSymbols, {0});
  std::mt19937 random(51);
  std::vector<std::uint8_t> expected;
  const auto literal = [&] {
    const auto byte = static_cast<std::uint8_t>(random());
    stream.Main(byte);
    expected.push_back(byte);
  };
  while (expected.size() < 200'000) literal();
  for (int m = 0; m < 300; ++m) {
    const int slot = 24 + static_cast<int>(random() % 4);
    const std::uint32_t lengthExtra = random() % 32;
    const int d = 34 + static_cast<int>(random() % 3);
    const std::uint32_t distanceExtra = random() % 0x10000;
    const std::uint32_t distance = kDistanceBase[d] + 1 + distanceExtra;
    const std::uint32_t length = kLengthBase[slot] + 3 + lengthExtra + 1 + (distance >= 0x40000);
    stream.Main(kFirstMatch + slot);
    stream.Bits(lengthExtra, kLengthBits[slot]);
    stream.Distance(d);
    stream.Bits(distanceExtra, kDistanceBits[d]);
    // Bytes before the first one read as the window's zeros.
    for (std::uint32_t i = 0; i < length; ++i) {
      expected.push_back(distance <= expected.size() ? expected[expected.size() - distance] : 0);
    }
    if (m % 2) literal();
  }
  EXPECT_TRUE(Decode(stream, static_cast<std::uint32_t>(expected.size())) == expected);
}

TEST(UnpackEntry, PrematureEndStopsAndLeavesTheRestAsItWas) {
  Method20Stream stream;
  stream.MainTables({'a', 'b'}, {0}, {0});
  for (int i = 0; i < 64; ++i) stream.Main(i % 2 ? 'b' : 'a');
  auto packed = stream.Bytes();
  packed.resize(packed.size() - 4);  // the last 32 symbols are gone
  std::vector<std::uint8_t> out(1000, kUntouched);
  MemoryInput input(packed);
  EXPECT_LT(UnpackEntry(input, out.data(), static_cast<std::uint32_t>(packed.size()), 1000), 64u);
  EXPECT_EQ(out[0], 'a');
  EXPECT_EQ(out[1], 'b');
  EXPECT_EQ(out[999], kUntouched);
}

}  // namespace

TEST(UnpackEntry, OutputBoundedByWhatThePackedBytesCanMake) {
  // The format's count of bytes due is signed: above 2 GiB nothing is decoded; below, no
  // more than 2080 bytes come of a packed byte, whatever the size claims.
  EXPECT_EQ(UnpackLimit(100, 0), 0u);
  EXPECT_EQ(UnpackLimit(100, 0x80000001u), 0u);
  EXPECT_EQ(UnpackLimit(0xFFFFFFFFu, 0x80000000u), 0x80000000u);
  EXPECT_EQ(UnpackLimit(10, 0x7FFFFFFFu), 20800u);
  EXPECT_EQ(UnpackLimit(10, 500), 500u);

  // Repeats of a match, two bits each, claiming 2 GiB.
  Method20Stream stream;
  stream.MainTables({'x', MatchSlot(10), kRepeatLast}, {0}, {0});
  stream.Main('x');
  stream.Main(MatchSlot(10));
  stream.Distance(0);
  for (int i = 0; i < 4 * 64; ++i) stream.Main(kRepeatLast);
  const auto packed = stream.Bytes();
  const std::uint32_t limit = UnpackLimit(static_cast<std::uint32_t>(packed.size()), 0x7FFFFFFF);
  std::vector<std::uint8_t> out(limit);
  MemoryInput input(packed);
  // The bits that pad the last byte decode too, as literals here.
  const std::uint32_t produced =
      UnpackEntry(input, out.data(), static_cast<std::uint32_t>(packed.size()), 0x7FFFFFFF);
  EXPECT_GE(produced, 11u + 10 * 4 * 64);
  EXPECT_LE(produced, 11u + 10 * 4 * 64 + 4);
}
