#include "archive/decode_table.h"

#include <algorithm>
#include <cstring>

using method20::kMaxCodeLength;

namespace {

// Fills count entries from at with entry, four at a time: the runs of a whole code's short
// codes are long, and a plain loop of single stores was most of the cost of a table set.
void FillEntries(std::uint32_t* at, std::uint32_t count, std::uint32_t entry) {
  using FourEntries = std::uint32_t __attribute__((vector_size(16)));
  const FourEntries four = {entry, entry, entry, entry};
  std::uint32_t i = 0;
  for (; i + 4 <= count; i += 4) std::memcpy(at + i, &four, sizeof four);
  for (; i < count; ++i) at[i] = entry;
}

}  // namespace

void DecodeTable::Build(const std::uint8_t* lengths, int symbolCount,
                        const std::uint8_t* extraBits) {
  extraBits_ = extraBits;
  std::array<int, 16> count{};
  for (int symbol = 0; symbol < symbolCount; ++symbol) ++count[lengths[symbol] & 0xF];
  count[0] = 0;

  std::array<std::uint32_t, 16> next{};
  std::uint32_t value = 0;
  limit_[0] = 0;
  base_[0] = 0;
  for (int length = 1; length <= kMaxCodeLength; ++length) {
    value = 2 * (value + count[length]);
    limit_[length] = std::min<std::uint32_t>(value << (15 - length), 0xFFFF);
    base_[length] = base_[length - 1] + count[length - 1];
    next[length] = base_[length];
  }
  for (int symbol = 0; symbol < symbolCount; ++symbol) {
    const int length = lengths[symbol] & 0xF;
    if (length != 0) order_[next[length]++] = static_cast<std::uint16_t>(symbol);
  }
  // Places no symbol fills (damaged tables reach them) hold symbol 0, not an older table's.
  std::fill(order_.begin() + next[kMaxCodeLength], order_.begin() + symbolCount, 0);
  symbolCount_ = symbolCount;
  // A whole code, as packers write, fills its entries symbol by symbol; the search below
  // gives the same entries for it, and is kept for the damaged ones.
  if (value == 1u << 16) {
    FillWholeCode(count);
    return;
  }

  // A prefix's entry is final when its lowest and highest continuations give one code length
  // that the prefix covers, or a longer one whose every index falls outside the symbols (all
  // of them then give the first symbol). Any other prefix gets a second-level block. The
  // lengths only grow with the bits, so each walks up the limits once over all prefixes.
  constexpr int shift = 16 - kFirstBits;
  second_.clear();
  int lowLength = 1;
  int highLength = 1;
  for (std::uint32_t prefix = 0; prefix < first_.size(); ++prefix) {
    const std::uint32_t lowest = prefix << shift;
    const std::uint32_t highest = (lowest | ((1u << shift) - 1)) & 0xFFFE;
    lowLength = LengthOf(lowest, lowLength);
    highLength = LengthOf(highest, highLength);
    const std::uint32_t index = IndexOf(lowest, lowLength);
    if (lowLength == highLength &&
        (lowLength <= kFirstBits || index >= static_cast<std::uint32_t>(symbolCount_))) {
      first_[prefix] = Entry(index, lowLength);
      continue;
    }
    first_[prefix] = static_cast<std::uint32_t>(second_.size()) << kSymbolShift | kSecondLevel;
    int length = lowLength;
    for (std::uint32_t rest = 0; rest <= kSecondMask; ++rest) {
      const std::uint32_t bits = lowest | rest << 1;
      length = LengthOf(bits, length);
      second_.push_back(Entry(IndexOf(bits, length), length));
    }
  }
}

// A whole code's codes run up from 0 in the order of order_, each length's after the shorter
// ones: a code of length up to kFirstBits fills its run of first-level entries, a longer one
// its run in the second-level block of its first kFirstBits bits.
void DecodeTable::FillWholeCode(const std::array<int, 16>& count) {
  constexpr int kCodeBits = kMaxCodeLength;
  second_.clear();
  std::uint32_t code = 0;  // the next code, in the top bits of kCodeBits
  std::uint32_t index = 0;
  std::uint32_t blockPrefix = first_.size();
  std::uint32_t block = 0;
  for (int length = 1; length <= kCodeBits; ++length) {
    const std::uint32_t step = 1u << (kCodeBits - length);
    for (int k = 0; k < count[length]; ++k, ++index, code += step) {
      const std::uint32_t entry = Entry(index, length);
      const std::uint32_t prefix = code >> kSecondBits;
      if (length <= kFirstBits) {
        FillEntries(first_.data() + prefix, step >> kSecondBits, entry);
        continue;
      }
      if (prefix != blockPrefix) {
        blockPrefix = prefix;
        block = static_cast<std::uint32_t>(second_.size());
        first_[prefix] = block << kSymbolShift | kSecondLevel;
        second_.resize(second_.size() + (1u << kSecondBits));
      }
      FillEntries(second_.data() + block + (code & kSecondMask), step, entry);
    }
  }
}

// The format's code length for the 15 bits of a peek (bit 0 clear): the shortest whose limit
// lies above them, searched from a length known not to be too long.
int DecodeTable::LengthOf(std::uint32_t bits, int from) const {
  int length = from;
  while (length < kMaxCodeLength && bits >= limit_[length]) ++length;
  return length;
}

std::uint32_t DecodeTable::IndexOf(std::uint32_t bits, int length) const {
  return base_[length] + ((bits - limit_[length - 1]) >> (16 - length));
}

std::uint32_t DecodeTable::Entry(std::uint32_t index, int length) const {
  // Damaged tables may point past the symbols; the first symbol stands in.
  if (index >= static_cast<std::uint32_t>(symbolCount_)) index = 0;
  const std::uint32_t symbol = order_[index];
  const std::uint32_t extra = extraBits_ ? extraBits_[symbol] : 0;
  const auto codeLength = static_cast<std::uint32_t>(length);
  return symbol << kSymbolShift | (63 - extra) << kExtraShiftShift |
         codeLength << kCodeLengthShift | (codeLength + extra);
}
