#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "archive/bit_input.h"
#include "archive/method20_tables.h"

// A canonical Huffman decode table built from code lengths. The format defines decoding by
// limits and bases per length and the symbols ordered by length, then by value; Build keeps
// those and derives from them a lookup by the next bits that gives symbol and code length at
// once: a first level by 10 bits and, for the prefixes where those do not settle the answer, a
// second level by the remaining 5 (the format reads 15 bits of a 16-bit peek). The lookup gives
// exactly what the format's search gives for every bit pattern, damaged tables included.
// A table may also know how many extra bits follow each symbol (a match's length or distance
// bits); its look-up then takes those too, so that the next symbol's look-up waits on one
// table load instead of two.
class DecodeTable {
 public:
  // extraBits, when given, holds the count of extra bits after each symbol (at most 16).
  void Build(const std::uint8_t* lengths, int symbolCount, const std::uint8_t* extraBits = nullptr);

  struct Symbol {
    int value;
    std::uint32_t extra;  // the extra bits after it, as a number (0 when there are none)
  };
  // What the next bits code for, before they are taken: a look-up may start before the bits of
  // the symbol ahead of it are taken, and loading more bits into the cursor keeps it valid.
  class Code {
   public:
    int symbol() const { return static_cast<int>(bits_ >> kSymbolShift); }

   private:
    friend class DecodeTable;
    explicit Code(std::uint32_t bits) : bits_(bits) {}
    std::uint32_t bits_;
  };
  // Looks up the next symbol; the cursor must hold at least 15 loaded bits.
  Code Look(const BitCursor& bits) const {
    std::uint32_t entry = first_[bits.word >> (64 - kFirstBits)];
    if (entry & kSecondLevel) [[unlikely]] {
      entry = second_[(entry >> kSymbolShift) +
                      ((bits.word >> (64 - method20::kMaxCodeLength)) & kSecondMask)];
    }
    return Code(entry);
  }
  // Takes a looked-up symbol and its extra bits from the cursor, which must hold them all.
  static Symbol Take(BitCursor& bits, Code looked) {
    const std::uint32_t entry = looked.bits_;
    const int codeLength = static_cast<int>((entry >> kCodeLengthShift) & kCodeLengthMask);
    const int extraShift = static_cast<int>((entry >> kExtraShiftShift) & kExtraShiftMask);
    // The extra bits follow the code; shifting in two steps keeps 0 of them defined.
    const auto extra = static_cast<std::uint32_t>(((bits.word << codeLength) >> 1) >> extraShift);
    bits.Skip(static_cast<int>(entry & kTotalMask));
    return {looked.symbol(), extra};
  }
  // Takes a looked-up symbol that has no extra bits.
  static void Skip(BitCursor& bits, Code looked) {
    bits.Skip(static_cast<int>(looked.bits_ & kTotalMask));
  }
  // Decodes one symbol and its extra bits; the cursor must hold at least 31 loaded bits.
  Symbol DecodeWithExtra(BitCursor& bits) const { return Take(bits, Look(bits)); }
  // Decodes one symbol of a table without extra bits; at least 15 loaded bits.
  int Decode(BitCursor& bits) const { return DecodeWithExtra(bits).value; }
  // Decodes one symbol from the input, reading on as needed.
  int Decode(BitInput& input) const {
    input.Refill();
    input.cursor().Load();
    return Decode(input.cursor());
  }

 private:
  static constexpr int kFirstBits = 10;
  static constexpr int kSecondBits = method20::kMaxCodeLength - kFirstBits;
  static constexpr std::uint32_t kSecondMask = (1u << kSecondBits) - 1;
  // An entry: the symbol (or, at the first level, where its second-level block starts) from
  // bit 17 up; from bit 11, 63 less the count of its extra bits, the shift that takes them
  // out of the word; bit 10 for a second level; the code length from bit 6; and the bits to
  // skip (code length and extra bits) in the low 6, of which the top one is always clear. The
  // shifts are stored as Take uses them, to spare it the arithmetic on every symbol, and
  // a shift by a 64-bit word's low 6 bits needs no mask on x86-64, which keeps one step off
  // the chain from one look-up to the next.
  static constexpr int kSymbolShift = 17;
  static constexpr int kExtraShiftShift = 11;
  static constexpr std::uint32_t kExtraShiftMask = 0x3F;
  static constexpr std::uint32_t kSecondLevel = 0x400;
  static constexpr int kCodeLengthShift = 6;
  static constexpr std::uint32_t kCodeLengthMask = 0xF;
  static constexpr std::uint32_t kTotalMask = 0x3F;

  // Fills the entries of a whole code, given how many codes each length has.
  void FillWholeCode(const std::array<int, 16>& count);
  // The format's decoding of a peek: its code length, the index into order_ at that length,
  // and the entry for them, (symbol << kSymbolShift) | length.
  int LengthOf(std::uint32_t bits, int from) const;
  std::uint32_t IndexOf(std::uint32_t bits, int length) const;
  std::uint32_t Entry(std::uint32_t index, int length) const;

  int symbolCount_ = 0;
  const std::uint8_t* extraBits_ = nullptr;
  std::array<std::uint32_t, 16> limit_{};
  std::array<std::uint32_t, 16> base_{};
  std::array<std::uint16_t, method20::kMainSymbols> order_{};
  std::array<std::uint32_t, 1 << kFirstBits> first_{};
  std::vector<std::uint32_t> second_;
};
