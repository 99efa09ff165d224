/*
 * Writes a compressed bit stream piece by piece: code length tables first, then symbols coded with
 * them. MainTables or AudioTables builds the tables and sends their lengths, and Code then writes
 * symbols from such a table. Everything passes through Bits, which packs the output, and previous_
 * carries the last lengths sent into the next delta table.
 */
#include "support/method20_stream.h"

#include <algorithm>
#include <stdexcept>

using namespace method20;

namespace {
constexpr int kBitLengthCodeLength = 5;  // all 19 code-length symbols, code = symbol
}

// All codes of a table share one length, so a symbol's code is its index in sorted order. The
// length starts at codeLength_ and grows until every symbol fits: from 1, five symbols need 3.
Method20Stream::Table Method20Stream::MakeTable(std::vector<int> symbols) const {
  std::sort(symbols.begin(), symbols.end());
  Table table{std::move(symbols), codeLength_};
  while ((std::size_t{1} << table.length) < table.symbols.size()) ++table.length;
  return table;
}

// The highest bit goes out first, so Bits(5, 4) appends 0101.
void Method20Stream::Bits(std::uint32_t value, int count) {
  for (int bit = count - 1; bit >= 0; --bit) {
    pending_ = pending_ << 1 | ((value >> bit) & 1);
    if (++pendingBits_ == 8) {
      bytes_.push_back(static_cast<std::uint8_t>(pending_));
      pending_ = 0;
      pendingBits_ = 0;
    }
  }
}

std::vector<std::uint8_t> Method20Stream::Bytes() const {
  std::vector<std::uint8_t> out = bytes_;
  // Pads a copy with zero bits, so 101 becomes 10100000 and writing can still go on afterwards.
  if (pendingBits_ > 0) out.push_back(static_cast<std::uint8_t>(pending_ << (8 - pendingBits_)));
  return out;
}

void Method20Stream::Code(const Table& table, int symbol) {
  const auto found = std::find(table.symbols.begin(), table.symbols.end(), symbol);
  if (found == table.symbols.end()) throw std::logic_error("symbol not in the table set");
  Bits(static_cast<std::uint32_t>(found - table.symbols.begin()), table.length);
}

void Method20Stream::PutLengths(const Table& table, std::array<std::uint8_t, kAllLengths>& lengths,
                                int offset) {
  // Symbols outside the table keep the length 0 from the caller's cleared array.
  for (const int symbol : table.symbols)
    lengths[offset + symbol] = static_cast<std::uint8_t>(table.length);
}

void Method20Stream::SendLengths(const std::array<std::uint8_t, kAllLengths>& lengths, int size,
                                 bool delta, int leadingRepeat) {
  for (int i = 0; i < kBitLengthSymbols; ++i) Bits(kBitLengthCodeLength, 4);
  int i = 0;
  if (leadingRepeat > 0) {
    Bits(kRepeatPrevious, kBitLengthCodeLength);
    // Two bits hold the count less 3, so a repeat covers 3 to 6 lengths, and those entries are not
    // written one by one.
    Bits(static_cast<std::uint32_t>(leadingRepeat - 3), 2);
    i = leadingRepeat;
  }
  for (; i < size; ++i) {
    // Differences are taken modulo 16: from 5 to 3 is sent as 14, and 5 + 14 gives 3 again.
    const int code = delta ? (lengths[i] - previous_[i]) & 0xF : lengths[i];
    Bits(static_cast<std::uint32_t>(code), kBitLengthCodeLength);
  }
  // Cleared first, so a shorter set leaves no old lengths behind its end.
  previous_.fill(0);
  std::copy(lengths.begin(), lengths.begin() + size, previous_.begin());
}

void Method20Stream::MainTables(std::vector<int> main, std::vector<int> distance,
                                std::vector<int> repeat, bool delta, int leadingRepeat) {
  tables_ = {MakeTable(std::move(main)), MakeTable(std::move(distance)),
             MakeTable(std::move(repeat))};
  std::array<std::uint8_t, kAllLengths> lengths{};
  PutLengths(tables_[0], lengths, 0);
  PutLengths(tables_[1], lengths, kMainSymbols);
  PutLengths(tables_[2], lengths, kMainSymbols + kDistanceSymbols);
  // The upper bit is 0 here and 1 for audio tables; the lower one marks delta lengths.
  Bits(delta ? 1 : 0, 2);
  SendLengths(lengths, kTableSize, delta, leadingRepeat);
}

void Method20Stream::AudioTables(std::vector<std::vector<int>> channels, bool delta) {
  audio_.clear();
  std::array<std::uint8_t, kAllLengths> lengths{};
  for (std::size_t c = 0; c < channels.size(); ++c) {
    audio_.push_back(MakeTable(std::move(channels[c])));
    PutLengths(audio_.back(), lengths, static_cast<int>(kAudioSymbols * c));
  }
  Bits(delta ? 3 : 2, 2);
  // Two bits hold the count less one, so one to four channels fit.
  Bits(static_cast<std::uint32_t>(channels.size() - 1), 2);
  SendLengths(lengths, static_cast<int>(kAudioSymbols * channels.size()), delta, 0);
}
