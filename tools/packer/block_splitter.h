#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "tools/packer/lz_statistics.h"
#include "tools/packer/lz_token.h"

// A run of tokens that gets a table set of its own.
struct TokenBlock {
  std::size_t firstToken = 0;
  std::size_t tokenCount = 0;
  std::uint32_t begin = 0;  // the bytes the tokens cover
  std::uint32_t end = 0;
};

// Cuts a normal-mode stretch into blocks: first into pieces of a fixed number of tokens, then,
// when merging is on, joins neighbours for as long as one table set for both is estimated to
// come out smaller than two.
class BlockSplitter {
 public:
  struct Settings {
    std::size_t pieceTokens;
    bool merge;
    std::uint32_t maxBlockBytes;  // merged blocks stay below this many input bytes
  };

  explicit BlockSplitter(const Settings& settings) : settings_(settings) {}

  // tokens cover data from begin on.
  std::vector<TokenBlock> Split(std::span<const LzToken> tokens, std::span<const std::uint8_t> data,
                                std::uint32_t begin) const;

 private:
  Settings settings_;
};

// The bits of a normal block with these statistics: its symbols and extra bits under codes
// fitted to them, and the table set for those codes, sent on its own.
std::uint64_t BlockBits(const LzStatistics& statistics);

// Cuts a run of tokens where its statistics change: at the cut between pieces of pieceTokens
// tokens that leaves the fewest bits in two blocks, then again inside each of them for as long
// as a cut saves bits; then each cut moves, token by token and up to pieceTokens either way, to
// where the blocks beside it cost least, or goes when one block costs no more than two. Each
// block is priced with BlockBits.
std::vector<TokenBlock> SplitWhereStatisticsChange(std::span<const LzToken> tokens,
                                                   std::span<const std::uint8_t> data,
                                                   std::uint32_t begin, std::size_t pieceTokens);
