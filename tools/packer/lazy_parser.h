#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "tools/packer/lz_statistics.h"
#include "tools/packer/lz_token.h"
#include "tools/packer/match_finder.h"
#include "tools/packer/price_model.h"

// The fast parser: at each position the step that saves most against literals under prices
// refitted as it goes, optionally deferred by one byte when the next position saves more, and
// optionally skipping ahead through stretches where nothing matches.
class LazyParser {
 public:
  struct Settings {
    MatchFinder::Settings finder;
    bool lazy;
    bool accelerate;  // search stretches without matches ever more sparsely
    // Candidates tried at the next position when weighing a deferral, 0 for as many as
    // anywhere: a shallower look there is cheaper and defers less often on a match that is only
    // found deep in the chain and hardly pays.
    int lazyDepth = 0;
  };

  LazyParser(std::span<const std::uint8_t> data, const Settings& settings);

  // Parses [begin, end), continuing the history, which it updates, and adds the tokens' codes
  // to counts. Ranges, parsed or skipped, must come in order.
  void Parse(std::uint32_t begin, std::uint32_t end, CopyHistory& history,
             std::vector<LzToken>& out, LzStatistics& counts);
  // Whether [begin, end), not parsed yet, holds a long copy of the bytes before it, looked for
  // at every 32nd position.
  bool FindsLongRepeat(std::uint32_t begin, std::uint32_t end) const;
  // Enters [begin, end) into the chains without parsing it, for later matches to find.
  void Skip(std::uint32_t begin, std::uint32_t end) { finder_.Skip(begin, end); }

 private:
  struct Candidate {
    LzToken token;
    std::int32_t savings = 0;  // against coding the same bytes as literals, 1/16 bit
  };

  // The best step at position, into best rather than returned: a token returned whole is read
  // back from the stores that built it field by field, a wait at every position.
  void Best(std::uint32_t position, std::uint32_t end, const CopyHistory& history, Candidate& best,
            int depth = 0);
  void Emit(const LzToken& token, std::uint32_t position, CopyHistory& history,
            std::vector<LzToken>& out, LzStatistics& counts);
  void Refit();

  std::span<const std::uint8_t> data_;
  Settings settings_;
  MatchFinder finder_;
  PriceModel prices_ = PriceModel::Initial();
  std::int32_t literalPrice_ = 8 * PriceModel::kOne;  // an average literal
  LzStatistics recent_;
  std::uint32_t sinceRefit_ = 0;
};
