/*
 * Suggests a name for a misspelled word by counting the edits to each candidate and keeping the
 * nearest one within a limit that grows with the word.
 */
#include "tools/script_text/spelling.h"

#include <algorithm>
#include <cctype>
#include <numeric>
#include <vector>

namespace {

char Folded(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

// Insertions, deletions and substitutions from a to b.
std::size_t Edits(std::string_view a, std::string_view b) {
  // One row of the edit table is enough: before pass i, row[j] holds the edits from the first i -
  // 1 characters of a to the first j of b.
  std::vector<std::size_t> row(b.size() + 1);
  std::iota(row.begin(), row.end(), std::size_t{0});
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t above = row[j];
      row[j] = std::min(
          {row[j] + 1, row[j - 1] + 1, diagonal + (Folded(a[i - 1]) == Folded(b[j - 1]) ? 0 : 1)});
      diagonal = above;
    }
  }
  return row[b.size()];
}

}  // namespace

std::optional<std::string_view> ClosestName(std::string_view word,
                                            std::span<const std::string_view> names) {
  // Words far longer than any name are no slip; this also bounds the work.
  constexpr std::size_t kLongest = 64;
  if (word.empty() || word.size() > kLongest) return std::nullopt;
  std::optional<std::string_view> best;
  // One more than the edits allowed, as the test below is strict: a word of 5 letters may differ
  // by 1, one of 9 by 3. On a tie the earlier name stays.
  std::size_t bestEdits = std::max<std::size_t>(1, word.size() / 3) + 1;
  for (const std::string_view name : names) {
    const std::size_t edits = Edits(word, name);
    if (edits < bestEdits) {
      best = name;
      bestEdits = edits;
    }
  }
  return best;
}
