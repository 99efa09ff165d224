#pragma once

#include <cstdint>

// A bar on standard error, redrawn when the shown percentage changes; off when told so (when
// standard error is not a terminal).
class ProgressBar {
 public:
  explicit ProgressBar(bool shown = true) : shown_(shown) {}
  void Show(std::uint64_t done, std::uint64_t total);
  // Ends the bar's line, when a bar was drawn since the last End.
  void End();

 private:
  bool shown_;
  int percent_ = -1;
};
