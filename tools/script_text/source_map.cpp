/*
 * Leads from an offset in compiled bytes back to a source line, through a list of marks that Mark
 * extends and LineAt searches.
 */
#include "tools/script_text/source_map.h"

#include <algorithm>

void SourceMap::Mark(std::size_t offset, int line) {
  if (!marks_.empty() && marks_.back().first == offset) {
    // The line marked before produced no bytes, so the new one takes over its offset.
    marks_.back().second = line;
  } else {
    marks_.emplace_back(offset, line);
  }
}

int SourceMap::LineAt(std::size_t offset) const {
  // With marks at 0 and 20, offset 19 finds the mark at 20 and steps back to the one at 0.
  const auto after =
      std::upper_bound(marks_.begin(), marks_.end(), offset,
                       [](std::size_t value, const std::pair<std::size_t, int>& mark) {
                         return value < mark.first;
                       });
  return after == marks_.begin() ? 0 : std::prev(after)->second;
}

std::string SourceMap::PlaceOf(std::size_t offset) const {
  const int line = LineAt(offset);
  return line == 0 || file.empty() ? std::string() : file + ":" + std::to_string(line);
}
