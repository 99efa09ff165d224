/*
 * Holds a show to its limits while it loads. CheckScript walks the whole script before any command
 * is made; after that, effects add their files and texts to the running totals of one ShowBudget.
 * Every count goes through Charge, which throws once a total passes its limit.
 */
#include "script/show_budget.h"

#include "archive/archive.h"
#include "script/record_kinds.h"
#include "script/record_walk.h"
#include "script/show_services.h"

namespace {

// Adds amount to total; past the limit, throws what the texts or files have reached.
void Charge(std::uint64_t& total, std::uint64_t amount, std::uint64_t limit, std::string_view file,
            std::string_view what) {
  // Added before the test so that the message gives the total reached; a total equal to the limit
  // still passes.
  total += amount;
  if (total > limit) {
    throw BudgetExceeded(std::string(file), std::to_string(total) + " " + std::string(what) +
                                                ", more than the " + std::to_string(limit) +
                                                " a show may hold");
  }
}

}  // namespace

void ShowBudget::CheckScript(std::span<const std::uint8_t> script) {
  std::uint64_t records = 0, effects = 0;
  RecordWalk walk(script);
  while (const auto record = walk.Next()) {
    ++records;
    // The empty test must come first, as a record may have a body of length 0.
    if (!record->body.empty() && record->body[0] == command_type::kCreateEffect) ++effects;
  }
  std::uint64_t counted = 0;
  Charge(counted, records, limits::kShowRecords, "demo.script", "records");
  counted = 0;
  Charge(counted, effects, limits::kShowEffects, "demo.script", "effect records");
}

void ShowBudget::ChargeEffectFile(std::string_view file, std::uint64_t bytes) {
  Charge(effectFileBytes_, bytes, limits::kShowEffectFileBytes, file, "bytes of files for effects");
}

void ShowBudget::ChargeText(std::string_view file, std::uint64_t lines) {
  Charge(texts_, 1, limits::kShowScrollingTexts, file, "scrolling texts");
  Charge(textLines_, lines, limits::kShowScrollingTextLines, file, "lines of scrolling text");
}

bool LoadEffectFile(const ShowServices& services, std::string_view name, ByteBuffer& buffer) {
  const auto entry = services.archive->Find(name);
  if (!entry) return false;
  // Charged from the entry's claimed size before Load, so a file over the budget is never
  // unpacked. A name that is not found has already returned and costs nothing.
  if (services.budget != nullptr) services.budget->ChargeEffectFile(name, entry->unpackedSize);
  return services.archive->Load(name, buffer);
}

std::uint64_t CountTextLines(std::string_view text) {
  std::uint64_t lines = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // A CR directly before LF is passed over and the LF counts for both: "a", CR, LF, "b" gives
    // one here and one for the unfinished last line, 2 in all.
    if (c == '\n' || (c == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'))) ++lines;
  }
  // A last line without its end counts as well.
  if (!text.empty() && text.back() != '\n' && text.back() != '\r') ++lines;
  return lines;
}
