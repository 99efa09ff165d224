#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "archive/method20_tables.h"

// Writes packed streams of the 2.0 method by hand, for decoder tests. Every table gives all of
// its used symbols the same code length, so a symbol's code is simply its rank among them;
// code lengths are sent one code per length, without runs.
class Method20Stream {
 public:
  // A table set for the normal mode; delta sends the lengths relative to the previous set, and
  // a leading repeat of 3..6 starts the code-length data with a repeat-previous code (16).
  void MainTables(std::vector<int> main, std::vector<int> distance, std::vector<int> repeat,
                  bool delta = false, int leadingRepeat = 0);
  // Codes of the table sets that follow get at least this many bits: an incomplete code,
  // which the format decodes all the same.
  void SetCodeLength(int length) { codeLength_ = length; }
  // A table set for the audio mode, one list of used symbols per channel.
  void AudioTables(std::vector<std::vector<int>> channels, bool delta = false);

  void Main(int symbol) { Code(tables_[0], symbol); }
  void Distance(int symbol) { Code(tables_[1], symbol); }
  void Repeat(int symbol) { Code(tables_[2], symbol); }
  void Audio(int channel, int symbol) { Code(audio_[channel], symbol); }
  void Bits(std::uint32_t value, int count);

  // The stream so far, padded to whole bytes.
  std::vector<std::uint8_t> Bytes() const;

 private:
  struct Table {
    std::vector<int> symbols;  // sorted
    int length = 0;
  };
  Table MakeTable(std::vector<int> symbols) const;
  void Code(const Table& table, int symbol);
  void SendLengths(const std::array<std::uint8_t, method20::kAllLengths>& lengths, int size,
                   bool delta, int leadingRepeat);
  void PutLengths(const Table& table, std::array<std::uint8_t, method20::kAllLengths>& lengths,
                  int offset);

  std::vector<std::uint8_t> bytes_;
  std::uint32_t pending_ = 0;
  int pendingBits_ = 0;
  int codeLength_ = 1;
  std::array<std::uint8_t, method20::kAllLengths> previous_{};
  std::array<Table, 3> tables_;
  std::vector<Table> audio_;
};
