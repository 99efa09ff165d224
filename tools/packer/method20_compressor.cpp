#include "tools/packer/method20_compressor.h"

#include <algorithm>
#include <stdexcept>

#include "tools/packer/audio_analyser.h"
#include "tools/packer/binary_tree_finder.h"
#include "tools/packer/block_splitter.h"
#include "tools/packer/block_writer.h"
#include "tools/packer/lazy_parser.h"
#include "tools/packer/match_cache.h"
#include "tools/packer/optimal_parser.h"

namespace {

struct LevelSettings {
  LazyParser::Settings lazy;
  bool thoroughAudio;  // judge the audio mode on whole pieces, or on slices of them
  BlockSplitter::Settings split;
  bool optimal;
};

constexpr std::uint32_t kUnlimited = 0xFFFFFFFF;
// Level 5 parses a chunk of this many bytes at a time with all its matches in memory, and cuts
// it into blocks where the statistics of its parse change, between pieces of so many tokens.
constexpr std::uint32_t kOptimalChunkBytes = 1 << 20;
constexpr std::size_t kOptimalPieceTokens = 64;
// {depth, nice length, hash bits, window bits}
constexpr BinaryTreeFinder::Settings kOptimalFinder = {64, 258, 20, 20};
// Rounds of parsing every block under the statistics of its last parse and cutting the chunk
// anew; they stop early once a round saves nothing. Each costs a whole parse and saves less
// than the one before: after one that saved under 0.4% (programs), the next saves about a
// tenth of that. Small chunks go on regardless, where another parse costs little.
constexpr int kSplitRounds = 3;
constexpr double kWorthAnotherRound = 0.004;
constexpr std::uint32_t kSmallChunkBytes = 1 << 16;
constexpr std::size_t kLookAheadBits = 16;

// Each row: {{chain depth, nice length, hashed bytes, hash bits, window bits}, lazy, sparse
// search, candidates for a deferral (0: the chain depth)}, audio judged on whole pieces,
// {tokens a piece, merge pieces, most bytes a block}, optimal parse. Level 5 cuts its blocks
// by the statistics of its own parse: its split row is not used.
LevelSettings SettingsFor(int level) {
  switch (level) {
    case 1:
      return {{{1, 16, 4, 15, 18}, false, true}, false, {32768, false, kUnlimited}, false};
    case 2:
      return {{{4, 32, 4, 16, 18}, true, true}, false, {32768, false, kUnlimited}, false};
    case 3:
      return {{{8, 64, 5, 17, 18}, true, true, 4}, false, {32768, false, kUnlimited}, false};
    case 4:
      return {{{96, 200, 3, 20, 20}, true, false}, true, {4096, true, kUnlimited}, false};
    default:
      return {{{32, 128, 3, 20, 20}, true, false}, true, {2048, true, kUnlimited}, true};
  }
}

using Block = Method20Compressor::Block;
using Piece = Method20Compressor::Piece;

// Where the window of bytes before a piece starts, which its finder takes in first.
std::uint32_t WindowStart(Piece piece, int windowBits) {
  return piece.begin - std::min(piece.begin, std::uint32_t{1} << windowBits);
}

class EntryCompression {
 public:
  EntryCompression(std::span<const std::uint8_t> data, Piece piece, const LevelSettings& settings)
      : data_(data), piece_(piece), settings_(settings) {}

  std::vector<Block> Plan();

 private:
  std::vector<LzToken> ParseChoosingModes(std::vector<ModeRegion>& regions);
  std::vector<Block> PlanOptimal(const std::vector<ModeRegion>& regions,
                                 std::span<const LzToken> tokens);
  void RefineChunk(std::uint32_t begin, std::span<const LzToken> lazy, const MatchCache& cache,
                   OptimalParser& parser, CopyHistory& history, std::vector<Block>& blocks) const;

  std::span<const std::uint8_t> data_;
  Piece piece_;
  const LevelSettings& settings_;
};

// Every piece is priced in both modes. A piece that looks like more of the sound before it and
// holds no long copy of earlier bytes (looked for along the whole piece) goes to the audio mode
// unparsed; every other piece is parsed and goes to the audio mode only where that pays. A
// piece that goes to audio drops its tokens and hands the copy history on as it found it. The
// chains see every byte of every piece, so later matches find any of them.
std::vector<LzToken> EntryCompression::ParseChoosingModes(std::vector<ModeRegion>& regions) {
  LazyParser parser(data_, settings_.lazy);
  parser.Skip(WindowStart(piece_, settings_.lazy.finder.windowBits), piece_.begin);
  CopyHistory history;
  std::vector<LzToken> tokens;
  const std::uint32_t size = piece_.end;
  // Most inputs take fewer tokens than half their bytes: room for that many spares the copies
  // (and the fresh pages) of growing by doubling.
  tokens.reserve((size - piece_.begin) / 2);
  for (std::uint32_t begin = piece_.begin; begin < size;) {
    const std::uint32_t end = std::min(size, begin + AudioAnalyser::kPieceBytes);
    const auto piece = data_.subspan(begin, end - begin);
    ModeRegion region = {begin, end, 0};
    auto takeAudio = [&](const AudioAnalyser::Choice& audio) {
      region.channels = audio.channels;
      region.bitsPerByte = static_cast<double>(audio.bits) / piece.size();
    };
    if (!regions.empty() && regions.back().channels != 0) {
      const AudioAnalyser::Choice audio =
          AudioAnalyser::Best(piece, settings_.thoroughAudio, regions.back().channels);
      if (AudioAnalyser::Continues(regions.back(), audio, piece.size()) &&
          !parser.FindsLongRepeat(begin, end)) {
        takeAudio(audio);
        parser.Skip(begin, end);
      }
    }
    if (region.channels == 0) {
      const CopyHistory before = history;
      const std::size_t first = tokens.size();
      LzStatistics counts;
      parser.Parse(begin, end, history, tokens, counts);
      // The piece's tokens under codes fitted to them, as a block of their own would take.
      const AudioAnalyser::Choice audio =
          AudioAnalyser::Judge(piece, EstimateBlockBits(counts), settings_.thoroughAudio);
      if (audio.channels != 0) {
        takeAudio(audio);
        tokens.resize(first);
        history = before;
      }
    }
    AudioAnalyser::Append(regions, region);
    begin = end;
  }
  return tokens;
}

std::vector<Block> EntryCompression::Plan() {
  std::vector<ModeRegion> regions;
  std::vector<LzToken> tokens = ParseChoosingModes(regions);
  if (settings_.optimal) return PlanOptimal(regions, tokens);

  std::vector<Block> blocks;
  const BlockSplitter splitter(settings_.split);
  std::size_t next = 0;
  for (const ModeRegion& region : regions) {
    if (region.channels != 0) {
      blocks.push_back({region, {}});
      continue;
    }
    std::size_t count = 0;
    for (std::uint32_t at = region.begin; at < region.end; ++count) {
      at += tokens[next + count].length;
    }
    const std::span<const LzToken> own(tokens.data() + next, count);
    for (const TokenBlock& piece : splitter.Split(own, data_, region.begin)) {
      const auto first = own.begin() + static_cast<std::ptrdiff_t>(piece.firstToken);
      blocks.push_back(
          {{piece.begin, piece.end, 0},
           std::vector<LzToken>(first, first + static_cast<std::ptrdiff_t>(piece.tokenCount))});
    }
    next += count;
  }
  return blocks;
}

// Level 5: the normal regions in chunks, each parsed anew and cut into blocks by RefineChunk;
// the lazy tokens only lend their statistics to the first round.
std::vector<Block> EntryCompression::PlanOptimal(const std::vector<ModeRegion>& regions,
                                                 std::span<const LzToken> tokens) {
  BinaryTreeFinder finder(data_, kOptimalFinder);
  for (std::uint32_t p = WindowStart(piece_, kOptimalFinder.windowBits); p < piece_.begin; ++p) {
    finder.Skip(p);
  }
  OptimalParser parser(data_, kOptimalFinder.niceLength);
  MatchCache cache;
  CopyHistory history;
  std::vector<Block> blocks;
  std::size_t next = 0;
  for (const ModeRegion& region : regions) {
    // Sound is left out of the trees, which hold any subset of positions: a later copy of it
    // is rare, and entering it would take as long as coding it.
    if (region.channels != 0) {
      blocks.push_back({region, {}});
      continue;
    }
    for (std::uint32_t begin = region.begin; begin < region.end;) {
      std::size_t count = 0;
      std::uint32_t end = begin;
      while (end < region.end && (count == 0 || end - begin < kOptimalChunkBytes)) {
        end += tokens[next + count++].length;
      }
      cache.Fill(finder, begin, end);
      RefineChunk(begin, tokens.subspan(next, count), cache, parser, history, blocks);
      next += count;
      begin = end;
    }
  }
  return blocks;
}

// Adds to counts those of a quick parse of [begin, end) from the cache: the longest match at
// each position, unless the next position has a longer one by more than a byte. The lazy parse
// alone prices the far copies the trees find as if they were never used, and the rounds after
// it are slow to learn them; this parse alone prices old distances so.
void AddLongestFirstCounts(const MatchCache& cache, std::span<const std::uint8_t> data,
                           std::uint32_t begin, std::uint32_t end, LzStatistics& counts) {
  auto longest = [&](std::uint32_t position) -> Match {
    const auto matches = cache.At(position);
    if (matches.empty()) return {0, 0};
    Match match = matches.back();
    match.length =
        std::min({match.length, method20::MaxMatchLength(match.distance), end - position});
    if (match.length < method20::kMinMatch + method20::MatchBonus(match.distance)) return {0, 0};
    return match;
  };
  std::vector<LzToken> tokens;
  for (std::uint32_t position = begin; position < end;) {
    const Match match = longest(position);
    if (match.length == 0 ||
        (position + 1 < end && longest(position + 1).length > match.length + 1)) {
      tokens.push_back(LzToken{});
      ++position;
      continue;
    }
    tokens.push_back(
        {match.distance, static_cast<std::uint16_t>(match.length), TokenKind::kMatch, 0});
    position += match.length;
  }
  counts.AddTokens(tokens, data, begin);
}

// Parses every block of the chunk under prices fitted to its last parse (at first, the lazy
// one's and a quick one's from the cache together), then cuts the whole chunk anew where the
// statistics of the new parse change, and does it again while that saves bits.
void EntryCompression::RefineChunk(std::uint32_t begin, std::span<const LzToken> lazy,
                                   const MatchCache& cache, OptimalParser& parser,
                                   CopyHistory& history, std::vector<Block>& blocks) const {
  auto countsOf = [&](std::span<const LzToken> tokens, std::uint32_t at) {
    LzStatistics counts;
    counts.AddTokens(tokens, data_, at);
    return counts;
  };
  auto split = [&](std::span<const LzToken> tokens) {
    return SplitWhereStatisticsChange(tokens, data_, begin, kOptimalPieceTokens);
  };
  std::vector<LzToken> tokens(lazy.begin(), lazy.end());
  std::vector<TokenBlock> cuts = split(tokens);
  std::uint64_t bestBits = ~std::uint64_t{0};
  std::vector<LzToken> best;
  std::vector<TokenBlock> bestCuts;
  for (int round = 0; round < kSplitRounds; ++round) {
    std::vector<LzToken> parsed;
    CopyHistory after = history;
    for (const TokenBlock& cut : cuts) {
      LzStatistics counts =
          countsOf(std::span(tokens).subspan(cut.firstToken, cut.tokenCount), cut.begin);
      if (round == 0) AddLongestFirstCounts(cache, data_, cut.begin, cut.end, counts);
      parser.Parse(cache, cut.begin, cut.end, PriceModel::FromStatistics(counts), after, parsed);
    }
    tokens = std::move(parsed);
    cuts = split(tokens);
    std::uint64_t bits = 0;
    for (const TokenBlock& cut : cuts) {
      bits +=
          BlockBits(countsOf(std::span(tokens).subspan(cut.firstToken, cut.tokenCount), cut.begin));
    }
    if (bits >= bestBits) break;
    const bool last = bestBits != ~std::uint64_t{0} &&
                      cuts.back().end - begin >= kSmallChunkBytes &&
                      static_cast<double>(bestBits - bits) < kWorthAnotherRound * bestBits;
    bestBits = bits;
    best = tokens;
    bestCuts = cuts;
    if (last) break;
  }
  for (const LzToken& token : best) history.Apply(token);
  for (const TokenBlock& cut : bestCuts) {
    const auto first = best.begin() + static_cast<std::ptrdiff_t>(cut.firstToken);
    blocks.push_back(
        {{cut.begin, cut.end, 0},
         std::vector<LzToken>(first, first + static_cast<std::ptrdiff_t>(cut.tokenCount))});
  }
}

}  // namespace

Method20Compressor::Method20Compressor(int level) : level_(level) {
  if (level < kMinLevel || level > kMaxLevel) throw std::invalid_argument("compression level");
}

std::vector<Piece> Method20Compressor::Pieces(std::size_t size) {
  // The decoder counts the bytes still due in a signed 32-bit number.
  if (size > 0x7FFFFFFF) throw std::length_error("entry too large to compress");
  // Pieces of kPieceBytes up to twice that, of sizes as even as the bytes allow.
  const std::size_t count = std::max<std::size_t>(1, size / kPieceBytes);
  std::vector<Piece> pieces;
  for (std::size_t i = 0; i < count && size != 0; ++i) {
    pieces.push_back({static_cast<std::uint32_t>(size * i / count),
                      static_cast<std::uint32_t>(size * (i + 1) / count)});
  }
  return pieces;
}

Method20Compressor::PiecePlan Method20Compressor::Plan(std::span<const std::uint8_t> data,
                                                       Piece piece) const {
  const LevelSettings settings = SettingsFor(level_);
  PiecePlan plan;
  plan.blocks = EntryCompression(data, piece, settings).Plan();
  // The optimal parse weighs its steps under prices that are only estimates, and may lose to
  // the default level's parse where those are far off; the entry keeps the smaller of the two,
  // so that the best level is never larger than the default. The default's parse takes a few
  // percent of the best level's time.
  if (settings.optimal) {
    const LevelSettings fallback = SettingsFor(kDefaultLevel);
    plan.fallback = EntryCompression(data, piece, fallback).Plan();
  }
  return plan;
}

namespace {

void WriteBlocks(BlockWriter& writer, const std::vector<Block>& blocks, bool lastPiece) {
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const Block& block = blocks[i];
    const bool last = lastPiece && i + 1 == blocks.size();
    if (block.region.channels != 0) {
      writer.WriteAudio(block.region.begin, block.region.end, block.region.channels, last);
    } else {
      writer.WriteNormal(block.region.begin, block.tokens, last);
    }
  }
}

std::vector<std::uint8_t> Finished(BlockWriter& writer) {
  // Some decoders look a whole code ahead before they notice the entry is complete; zero bits
  // after the last code keep them inside the data.
  const std::size_t bits = writer.bitCount() + kLookAheadBits;
  std::vector<std::uint8_t> packed = writer.Finish();
  packed.resize((bits + 7) / 8, 0);
  return packed;
}

}  // namespace

Method20Compressor::EntryWriter::EntryWriter(std::span<const std::uint8_t> data, int level)
    : writer_(data, SettingsFor(level).optimal) {
  if (SettingsFor(level).optimal) fallback_.emplace(data, false);
}

void Method20Compressor::EntryWriter::Add(const PiecePlan& plan, bool lastPiece) {
  WriteBlocks(writer_, plan.blocks, lastPiece);
  if (fallback_) WriteBlocks(*fallback_, plan.fallback, lastPiece);
}

std::vector<std::uint8_t> Method20Compressor::EntryWriter::Finish(
    CompressionStatistics* statistics) {
  std::vector<std::uint8_t> packed = Finished(writer_);
  if (statistics != nullptr) *statistics = writer_.statistics();
  if (!fallback_) return packed;
  std::vector<std::uint8_t> other = Finished(*fallback_);
  if (other.size() >= packed.size()) return packed;
  if (statistics != nullptr) *statistics = fallback_->statistics();
  return other;
}

std::vector<std::uint8_t> Method20Compressor::Compress(std::span<const std::uint8_t> data,
                                                       CompressionStatistics* statistics,
                                                       const Progress& progress) const {
  const std::vector<Piece> pieces = Pieces(data.size());
  if (pieces.empty()) return {};
  EntryWriter writer(data, level_);
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    writer.Add(Plan(data, pieces[i]), i + 1 == pieces.size());
    if (progress) progress(static_cast<double>(pieces[i].end) / data.size());
  }
  return writer.Finish(statistics);
}
