#include "tools/packer/method20_compressor.h"

#include <algorithm>
#include <stdexcept>

#include "tools/packer/audio_analyser.h"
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
// Level 5 parses a block at a time with all its matches in memory.
constexpr std::uint32_t kOptimalBlockBytes = 1 << 20;
constexpr MatchFinder::Settings kOptimalFinder = {256, 128, 3, 20, 20};
constexpr std::size_t kLookAheadBits = 16;
// Level 5's share of the work that goes into its first, lazy parse.
constexpr double kLazyShare = 0.1;

// Each row: {{chain depth, nice length, hashed bytes, hash bits, window bits}, lazy, sparse
// search, candidates for a deferral (0: the chain depth)}, audio judged on whole pieces,
// {tokens a piece, merge pieces, most bytes a block}, optimal parse.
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
      return {{{32, 128, 3, 20, 20}, true, false}, true, {2048, true, kOptimalBlockBytes}, true};
  }
}

// One block as it will be written.
struct Block {
  ModeRegion region;
  std::vector<LzToken> tokens;  // normal mode only
};

class EntryCompression {
 public:
  EntryCompression(std::span<const std::uint8_t> data, const LevelSettings& settings,
                   const Method20Compressor::Progress& progress)
      : data_(data), settings_(settings), progress_(progress) {}

  std::vector<Block> Plan();

 private:
  std::vector<LzToken> ParseChoosingModes(std::vector<ModeRegion>& regions);
  void Refine(std::vector<Block>& blocks);
  void Report(double done) const {
    if (progress_) progress_(std::min(done, 1.0));
  }

  std::span<const std::uint8_t> data_;
  const LevelSettings& settings_;
  const Method20Compressor::Progress& progress_;
};

// Every piece is priced in both modes. A piece that looks like more of the sound before it and
// holds no long copy of earlier bytes (looked for along the whole piece) goes to the audio mode
// unparsed; every other piece is parsed and goes to the audio mode only where that pays. A
// piece that goes to audio drops its tokens and hands the copy history on as it found it. The
// chains see every byte of every piece, so later matches find any of them.
std::vector<LzToken> EntryCompression::ParseChoosingModes(std::vector<ModeRegion>& regions) {
  LazyParser parser(data_, settings_.lazy);
  CopyHistory history;
  std::vector<LzToken> tokens;
  const auto size = static_cast<std::uint32_t>(data_.size());
  // Most inputs take fewer tokens than half their bytes: room for that many spares the copies
  // (and the fresh pages) of growing by doubling.
  tokens.reserve(size / 2);
  for (std::uint32_t begin = 0; begin < size;) {
    const std::uint32_t end = std::min(size, begin + AudioAnalyser::kPieceBytes);
    const auto piece = data_.subspan(begin, end - begin);
    ModeRegion region = {begin, end, 0};
    auto takeAudio = [&](const AudioAnalyser::Choice& audio) {
      region.channels = audio.channels;
      region.bitsPerByte = static_cast<double>(audio.bits) / piece.size();
    };
    if (!regions.empty() && regions.back().channels != 0) {
      const AudioAnalyser::Choice audio = AudioAnalyser::Best(piece, settings_.thoroughAudio);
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
    Report((settings_.optimal ? kLazyShare : 1.0) * end / size);
  }
  return tokens;
}

std::vector<Block> EntryCompression::Plan() {
  std::vector<ModeRegion> regions;
  std::vector<LzToken> tokens = ParseChoosingModes(regions);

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
  if (settings_.optimal) Refine(blocks);
  return blocks;
}

// Level 5: each normal block parsed anew, optimally, under prices fitted first to its lazy
// parse and then to its first optimal parse; the cheaper of the two stays.
void EntryCompression::Refine(std::vector<Block>& blocks) {
  MatchFinder finder(data_, kOptimalFinder);
  OptimalParser parser(data_, kOptimalFinder.niceLength);
  MatchCache cache;
  CopyHistory history;
  for (Block& block : blocks) {
    const ModeRegion& region = block.region;
    if (region.channels != 0) {
      for (std::uint32_t p = region.begin; p < region.end; ++p) finder.Skip(p);
      continue;
    }
    cache.Fill(finder, region.begin, region.end);
    auto bitsOf = [&](const std::vector<LzToken>& tokens, LzStatistics& counts) {
      counts.Clear();
      counts.AddTokens(tokens, data_, region.begin);
      return EstimateBlockBits(counts);
    };
    // The lazy tokens only lend their statistics: they were parsed after other tokens than the
    // ones now before this block, so their old distances may not hold here.
    LzStatistics counts;
    bitsOf(block.tokens, counts);
    std::uint64_t bestBits = ~std::uint64_t{0};
    CopyHistory bestHistory;
    for (int round = 0; round < 2; ++round) {
      const PriceModel prices = PriceModel::FromLengths(LzCodes::Fit(counts).lengths);
      std::vector<LzToken> tokens;
      CopyHistory after = history;
      parser.Parse(cache, region.begin, region.end, prices, after, tokens);
      LzStatistics newCounts;
      const std::uint64_t bits = bitsOf(tokens, newCounts);
      if (bits >= bestBits) break;
      bestBits = bits;
      block.tokens = std::move(tokens);
      bestHistory = after;
      counts = newCounts;
    }
    history = bestHistory;
    Report(kLazyShare + (1 - kLazyShare) * region.end / data_.size());
  }
}

}  // namespace

Method20Compressor::Method20Compressor(int level) : level_(level) {
  if (level < kMinLevel || level > kMaxLevel) throw std::invalid_argument("compression level");
}

namespace {

std::vector<std::uint8_t> Write(std::span<const std::uint8_t> data,
                                const std::vector<Block>& blocks,
                                CompressionStatistics* statistics) {
  BlockWriter writer(data);
  for (std::size_t i = 0; i < blocks.size(); ++i) {
    const Block& block = blocks[i];
    const bool last = i + 1 == blocks.size();
    if (block.region.channels != 0) {
      writer.WriteAudio(block.region.begin, block.region.end, block.region.channels, last);
    } else {
      writer.WriteNormal(block.region.begin, block.tokens, last);
    }
  }
  if (statistics != nullptr) *statistics = writer.statistics();
  // Some decoders look a whole code ahead before they notice the entry is complete; zero bits
  // after the last code keep them inside the data.
  const std::size_t bits = writer.bitCount() + kLookAheadBits;
  std::vector<std::uint8_t> packed = writer.Finish();
  packed.resize((bits + 7) / 8, 0);
  return packed;
}

}  // namespace

std::vector<std::uint8_t> Method20Compressor::Compress(std::span<const std::uint8_t> data,
                                                       CompressionStatistics* statistics,
                                                       const Progress& progress) const {
  if (data.empty()) return {};
  // The decoder counts the bytes still due in a signed 32-bit number.
  if (data.size() > 0x7FFFFFFF) throw std::length_error("entry too large to compress");
  const LevelSettings settings = SettingsFor(level_);
  std::vector<std::uint8_t> packed =
      Write(data, EntryCompression(data, settings, progress).Plan(), statistics);
  if (!settings.optimal) return packed;
  // The optimal parse weighs its steps under prices that are only estimates, and may lose to
  // the default level's parse where those are far off; the smaller of the two stays, so that
  // the best level is never larger than the default. The default's parse takes a few percent
  // of the best level's time.
  const LevelSettings fallback = SettingsFor(kDefaultLevel);
  CompressionStatistics fallbackStatistics;
  std::vector<std::uint8_t> other =
      Write(data, EntryCompression(data, fallback, {}).Plan(), &fallbackStatistics);
  if (other.size() < packed.size()) {
    packed = std::move(other);
    if (statistics != nullptr) *statistics = fallbackStatistics;
  }
  return packed;
}
