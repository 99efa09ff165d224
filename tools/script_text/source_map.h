#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

// Which line of a source text each byte of its compiled form came from, so that a problem
// found in the compiled bytes is named where the author wrote it.
class SourceMap {
 public:
  // The bytes from offset on, until the next mark, come from line (counted from 1). Marks are
  // made in increasing offsets.
  void Mark(std::size_t offset, int line);
  // The line of the byte at offset; 0 when nothing is marked there.
  int LineAt(std::size_t offset) const;
  // "FILE:LINE" for the byte at offset, or empty when its line is not known.
  std::string PlaceOf(std::size_t offset) const;

  std::string file;  // the source's path

 private:
  std::vector<std::pair<std::size_t, int>> marks_;
};
