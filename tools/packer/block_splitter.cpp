/*
 * Divides a token list into consecutive blocks, each meant to have its own code tables. Split
 * first cuts pieces by token count while tracking the input bytes they cover, then, with merging
 * on, repeats passes over neighbouring pieces until none joins. The blocks stay in order and
 * together cover each token once.
 */
#include "tools/packer/block_splitter.h"

#include "tools/packer/lz_statistics.h"

namespace {

struct Piece {
  TokenBlock block;
  LzStatistics statistics;
  std::uint64_t bits = 0;
};

}  // namespace

std::vector<TokenBlock> BlockSplitter::Split(std::span<const LzToken> tokens,
                                             std::span<const std::uint8_t> data,
                                             std::uint32_t begin) const {
  std::vector<Piece> pieces;
  std::uint32_t position = begin;
  // With pieceTokens at 1000, 2500 tokens give pieces of 1000, 1000 and 500.
  for (std::size_t first = 0; first < tokens.size(); first += settings_.pieceTokens) {
    Piece piece;
    piece.block.firstToken = first;
    piece.block.tokenCount = std::min(settings_.pieceTokens, tokens.size() - first);
    piece.block.begin = position;
    for (std::size_t i = first; i < first + piece.block.tokenCount; ++i) {
      if (settings_.merge) piece.statistics.Add(CodesOf(tokens[i], data[position]));
      position += tokens[i].length;
    }
    piece.block.end = position;
    pieces.push_back(std::move(piece));
  }
  if (settings_.merge) {
    for (Piece& piece : pieces) piece.bits = EstimateBlockBits(piece.statistics);
    // A join changes the estimates its neighbours are compared with, so passes repeat until one
    // joins nothing. Within a pass, a joined piece is at once the candidate for the next one.
    for (bool merged = true; merged;) {
      merged = false;
      std::vector<Piece> joined;
      for (Piece& piece : pieces) {
        if (!joined.empty()) {
          Piece& last = joined.back();
          if (piece.block.end - last.block.begin <= settings_.maxBlockBytes) {
            LzStatistics both = last.statistics;
            both.Add(piece.statistics);
            const std::uint64_t bits = EstimateBlockBits(both);
            // Estimates of 900 and 800 bits are joined when the combined one is 1700 or less; a
            // tie joins too.
            if (bits <= last.bits + piece.bits) {
              last.statistics = both;
              last.bits = bits;
              last.block.tokenCount += piece.block.tokenCount;
              last.block.end = piece.block.end;
              merged = true;
              continue;
            }
          }
        }
        joined.push_back(std::move(piece));
      }
      pieces = std::move(joined);
    }
  }
  std::vector<TokenBlock> blocks;
  for (const Piece& piece : pieces) blocks.push_back(piece.block);
  return blocks;
}
