/*
 * Turns tokens or raw audio bytes into coded blocks in two passes: the first gathers symbol
 * counts, from which code lengths are fitted, and the second writes the symbols once the table set
 * has gone out. The code that closes a block before the last is counted ahead of the fitting, or
 * it could end up without a code to be written with. Copy history, audio state and the table
 * writer carry over between blocks, so blocks have to be written in stream order.
 */
#include "tools/packer/block_writer.h"

#include <stdexcept>

#include "tools/packer/lz_statistics.h"
#include "tools/packer/match_finder.h"

using namespace method20;

namespace {

// Rounds of choosing an audio block's lengths for runs under the bit-length code of its set.
constexpr int kAudioRefits = 3;

}  // namespace

// Has to run before history_.Apply: repeats and old distances are judged against the history as
// the decoder holds it on reaching this token.
void BlockWriter::Check(const LzToken& token, std::uint32_t position) const {
  const std::uint32_t d = token.distance;
  const std::uint32_t l = token.length;
  bool valid = true;
  switch (token.kind) {
    case TokenKind::kLiteral:
      valid = l == 1;
      break;
    case TokenKind::kRepeatLast:
      valid = d == history_.distances[0] && l == history_.lastLength;
      break;
    case TokenKind::kOldDistance:
      valid = token.oldIndex < 4 && d == history_.distances[token.oldIndex] &&
              l >= kMinOldLength + OldDistanceBonus(d) && l <= MaxOldLength(d);
      break;
    case TokenKind::kShortMatch:
      valid = l == 2 && d >= 1 && d <= kMaxShortDistance;
      break;
    case TokenKind::kMatch:
      valid =
          l >= kMinMatch + MatchBonus(d) && l <= MaxMatchLength(d) && d >= 1 && d <= kMaxDistance;
      break;
  }
  // Repeats need this as well: a history slot still at 0 would match d == 0 above and is turned
  // away here. Testing d <= position first keeps the source of CommonLength inside data_. Nothing
  // asks for d >= l, so a copy may overlap its own output.
  if (token.kind != TokenKind::kLiteral) {
    valid = valid && d >= 1 && d <= position && position + l <= data_.size() &&
            CommonLength(data_, position, d, l) == l;
  }
  if (!valid) throw std::logic_error("packer produced a step the decoder cannot follow");
}

void BlockWriter::WriteTables(TableSetWriter::Header header,
                              std::span<const std::uint8_t> lengths) {
  if (tables_.Write(out_, header, lengths)) ++statistics_.deltaTableSets;
}

void BlockWriter::WriteNormal(std::uint32_t begin, std::span<const LzToken> tokens, bool last) {
  // The codes of each copy, in order, worked out once for the counts and the writing.
  LzStatistics counts;
  copyCodes_.clear();
  std::uint32_t position = begin;
  for (const LzToken& token : tokens) {
    if (token.kind == TokenKind::kLiteral) {
      ++counts.main[data_[position]];
    } else {
      Check(token, position);
      history_.Apply(token);
      copyCodes_.push_back(CodesOf(token, data_[position]));
      counts.Add(copyCodes_.back());
    }
    ++statistics_.tokens[static_cast<int>(token.kind)];
    position += token.length;
  }
  if (!last) ++counts.main[kNewTables];
  const LzCodes codes =
      thoroughCodes_ ? LzCodes::FitWithTables(counts, tables_) : LzCodes::Fit(counts);
  WriteTables({}, codes.lengths);
  position = begin;
  // Moves on only at copies, in step with the first pass, which pushed one entry for each of them;
  // the history is not needed again.
  const TokenCodes* copy = copyCodes_.data();
  // The extra token's worth of bits is room for the closing code.
  BitWriter::Run run = out_.Begin((tokens.size() + 1) * LzCodes::kMostTokenBits);
  for (const LzToken& token : tokens) {
    if (token.kind == TokenKind::kLiteral) {
      codes.main.Write(run, data_[position]);
    } else {
      codes.Write(run, *copy++);
    }
    position += token.length;
  }
  if (!last) codes.main.Write(run, kNewTables);
  out_.End(run);
  ++statistics_.normalBlocks;
}

void BlockWriter::WriteAudio(std::uint32_t begin, std::uint32_t end, int channels, bool last) {
  audio_.StartBlock(channels);
  // Taken before Encode moves the channel on, because the deltas are counted and written starting
  // from this one.
  const int firstChannel = audio_.channel();
  std::vector<std::uint8_t> deltas(end - begin);
  std::vector<std::array<std::uint32_t, kAudioSymbols>> counts(channels);
  audio_.Encode(data_.subspan(begin, end - begin), deltas.data());
  CountAudioDeltas(deltas, firstChannel, counts);
  // The closing code belongs to the channel whose turn comes after the last delta, so it is
  // counted and written in that channel's table.
  const int endChannel = audio_.channel();
  if (!last) ++counts[endChannel][kAudioNewTables];

  std::vector<std::uint8_t> lengths;
  for (const auto& table : counts) {
    const auto fitted = BuildCodeLengths(table, kMaxCodeLength);
    lengths.insert(lengths.end(), fitted.begin(), fitted.end());
  }
  const TableSetWriter::Header header = {true, channels};
  if (thoroughCodes_) {
    const std::vector<std::span<const std::uint32_t>> tables(counts.begin(), counts.end());
    for (int round = 0; round < kAudioRefits; ++round) {
      if (!tables_.RefitForRuns(header, tables, lengths)) break;
    }
  }
  // Built only after the refits, since a PrefixCode keeps its own copy of the lengths.
  std::vector<PrefixCode> codes;
  for (int channel = 0; channel < channels; ++channel) {
    codes.emplace_back(std::span(lengths).subspan(channel * kAudioSymbols, kAudioSymbols));
  }
  WriteTables(header, lengths);
  // Deltas take the tables in turn: with 3 channels and firstChannel 1, five deltas use tables 1,
  // 2, 0, 1, 2.
  int channel = firstChannel;
  BitWriter::Run run = out_.Begin((deltas.size() + 1) * kMaxCodeLength);
  for (const std::uint8_t delta : deltas) {
    codes[channel].Write(run, delta);
    if (++channel == channels) channel = 0;
  }
  if (!last) codes[endChannel].Write(run, kAudioNewTables);
  out_.End(run);
  ++statistics_.audioBlocks[channels];
}
