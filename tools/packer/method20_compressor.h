#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "tools/packer/audio_analyser.h"
#include "tools/packer/block_writer.h"
#include "tools/packer/compression_statistics.h"
#include "tools/packer/lz_token.h"

// Compresses one entry with the RAR 2.0 method, for the decoder of archive/unpack.h.
//
// Level 1 parses greedily with short hash chains; levels 2 to 4 defer a match by one byte when
// the next one saves more and search deeper chains; level 5 finds the cheapest parse under the
// prices of each block's own statistics, keeping a few paths with different copy histories at
// every position, cuts blocks where the statistics of that parse change enough to pay for
// another table set, parses again under the new blocks' prices, and keeps the default level's
// output where that is smaller. Every level
// prices each piece of 32 KiB in both modes and codes it in the audio mode, with the channel
// count that suits it best, only where that saves a sixteenth of a bit a byte: levels 4 and 5
// judge on the whole piece, levels 1 to 3 on slices of it.
//
// An entry is cut into pieces of about a mebibyte, each parsed on its own so that pieces may be
// parsed side by side: a piece's match finder first takes in the window of bytes before it, so
// that its matches reach back as far as in one pass, and its parse starts from an empty copy
// history, which it fills before it uses. The blocks of all pieces are then written in order as
// one stream, which carries the decoder's copy history, audio state and table set across. The
// cuts depend on the entry's size alone, so the bytes are the same however many threads parse.
class Method20Compressor {
 public:
  static constexpr int kMinLevel = 1;
  static constexpr int kMaxLevel = 5;
  static constexpr int kDefaultLevel = 3;
  static constexpr std::uint32_t kPieceBytes = 1 << 20;

  // Told the share of the entry done so far, from 0 to 1.
  using Progress = std::function<void(double)>;

  struct Piece {
    std::uint32_t begin = 0;
    std::uint32_t end = 0;
  };
  // One block as it will be written.
  struct Block {
    ModeRegion region;
    std::vector<LzToken> tokens;  // normal mode only
  };
  // A piece's blocks; at level 5 also the default level's, for the entry's fallback.
  struct PiecePlan {
    std::vector<Block> blocks;
    std::vector<Block> fallback;
  };

  // Writes the plans of an entry's pieces, given in order, as one stream.
  class EntryWriter {
   public:
    EntryWriter(std::span<const std::uint8_t> data, int level);
    void Add(const PiecePlan& plan, bool lastPiece);
    std::vector<std::uint8_t> Finish(CompressionStatistics* statistics = nullptr);

   private:
    BlockWriter writer_;
    std::optional<BlockWriter> fallback_;
  };

  explicit Method20Compressor(int level);

  int level() const { return level_; }

  // The pieces of an entry of size bytes (none for an empty entry). Entries of 2 GiB or more
  // are refused (std::length_error).
  static std::vector<Piece> Pieces(std::size_t size);
  // Safe to call from several threads at once.
  PiecePlan Plan(std::span<const std::uint8_t> data, Piece piece) const;

  // Plans every piece in turn and writes them. An empty entry gives no bytes, and is best
  // stored.
  std::vector<std::uint8_t> Compress(std::span<const std::uint8_t> data,
                                     CompressionStatistics* statistics = nullptr,
                                     const Progress& progress = {}) const;

 private:
  int level_;
};
