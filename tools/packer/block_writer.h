#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "tools/packer/audio_encoder.h"
#include "tools/packer/bit_writer.h"
#include "tools/packer/compression_statistics.h"
#include "tools/packer/lz_token.h"
#include "tools/packer/table_set_writer.h"
#include "tools/packer/token_codes.h"

// Writes an entry's blocks in order, each as a table set fitted to it and its symbols, and
// ends every block but the last with the code for a new table set. It keeps the decoder's
// copy history and audio state, and refuses tokens that history could not decode.
class BlockWriter {
 public:
  // With thoroughCodes, each normal block's codes are chosen for the fewest bits of symbols and
  // table set together, which takes a few dozen fits a block, and each audio block's lengths are
  // chosen anew for runs under the bit-length code of its set; else codes are fitted to the
  // counts.
  BlockWriter(std::span<const std::uint8_t> data, bool thoroughCodes)
      : data_(data), thoroughCodes_(thoroughCodes) {}

  // Normal-mode tokens covering data from begin on.
  void WriteNormal(std::uint32_t begin, std::span<const LzToken> tokens, bool last);
  void WriteAudio(std::uint32_t begin, std::uint32_t end, int channels, bool last);

  std::vector<std::uint8_t> Finish() { return out_.Finish(); }
  std::size_t bitCount() const { return out_.bitCount(); }
  const CompressionStatistics& statistics() const { return statistics_; }

 private:
  void Check(const LzToken& token, std::uint32_t position) const;
  void WriteTables(TableSetWriter::Header header, std::span<const std::uint8_t> lengths);

  std::span<const std::uint8_t> data_;
  bool thoroughCodes_;
  BitWriter out_;
  TableSetWriter tables_;
  CopyHistory history_;
  AudioEncoder audio_;
  CompressionStatistics statistics_;
  std::vector<TokenCodes> copyCodes_;  // of the block being written
};
