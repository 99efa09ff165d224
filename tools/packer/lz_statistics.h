#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "archive/method20_tables.h"
#include "tools/packer/huffman_code.h"
#include "tools/packer/table_set_writer.h"
#include "tools/packer/token_codes.h"

// How often each symbol of the three normal-mode tables is used, with the extra bits beside.
struct LzStatistics {
  std::array<std::uint32_t, method20::kMainSymbols> main{};
  std::array<std::uint32_t, method20::kDistanceSymbols> distance{};
  std::array<std::uint32_t, method20::kRepeatSymbols> repeat{};
  std::uint64_t extraBits = 0;

  void Add(const TokenCodes& codes) { Count(codes, 1); }
  void Remove(const TokenCodes& codes) { Count(codes, -1); }
  void Add(const LzStatistics& other);
  // Takes away statistics that were added to these.
  void Remove(const LzStatistics& other);
  // Every token of a run that covers data from begin on.
  void AddTokens(std::span<const LzToken> tokens, std::span<const std::uint8_t> data,
                 std::uint32_t begin);
  void Clear() { *this = LzStatistics{}; }

 private:
  // Counts wrap as unsigned numbers do, so a removal undoes an addition.
  void Count(const TokenCodes& codes, int by) {
    const auto step = static_cast<std::uint32_t>(by);
    main[codes.main] += step;
    extraBits += static_cast<std::uint64_t>(static_cast<std::int64_t>(by) *
                                            (codes.mainExtraBits + codes.secondExtraBits));
    if (codes.second == TokenCodes::kDistance) distance[codes.secondSymbol] += step;
    if (codes.second == TokenCodes::kRepeat) repeat[codes.secondSymbol] += step;
  }
};

// The code lengths of the three tables, laid out as a table set sends them (main, distance,
// repeat length), and their prefix codes.
struct LzCodes {
  std::vector<std::uint8_t> lengths;  // method20::kTableSize entries
  PrefixCode main, distance, repeat;

  static LzCodes Fit(const LzStatistics& statistics);
  // Codes for the fewest bits of symbols and of the set tables would send next, together: each
  // table is fitted to its counts or to counts smoothed towards runs of equal lengths or towards
  // the lengths of the previous set, whose differences cost less to send; then a few lengths at a
  // time are changed, keeping each code complete, where that makes the set cheaper than it makes
  // the symbols dearer.
  static LzCodes FitWithTables(const LzStatistics& statistics, const TableSetWriter& tables);
  explicit LzCodes(std::vector<std::uint8_t> allLengths);

  // The most bits one token's codes take.
  static constexpr std::size_t kMostTokenBits = 64;
  template <typename Out>
  void Write(Out& out, const TokenCodes& codes) const {
    main.Write(out, codes.main);
    out.Put(codes.mainExtra, codes.mainExtraBits);
    if (codes.second == TokenCodes::kDistance) distance.Write(out, codes.secondSymbol);
    if (codes.second == TokenCodes::kRepeat) repeat.Write(out, codes.secondSymbol);
    out.Put(codes.secondExtra, codes.secondExtraBits);
  }
};

// An estimate, in bits, of a block with these statistics: its symbols under codes fitted to
// them, and a table set for those codes.
std::uint64_t EstimateBlockBits(const LzStatistics& statistics);
