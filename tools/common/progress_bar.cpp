/*
 * Redraws one line with a carriage return and keeps the last percentage drawn, so a repeated one
 * prints nothing.
 */
#include "tools/common/progress_bar.h"

#include <algorithm>
#include <cstdio>

void ProgressBar::Show(std::uint64_t done, std::uint64_t total) {
  if (!shown_) return;
  const int percent =
      total == 0 ? 100 : static_cast<int>(std::min<std::uint64_t>(done, total) * 100 / total);
  if (percent == percent_) return;
  percent_ = percent;
  constexpr int kWidth = 40;
  // Rounds down: 99 percent fills 39 of 40 cells.
  const int filled = percent * kWidth / 100;
  std::fprintf(stderr, "\r[%.*s%*s] %3d%%", filled, "########################################",
               kWidth - filled, "", percent);
  std::fflush(stderr);
}

void ProgressBar::End() {
  if (percent_ >= 0) std::fputc('\n', stderr);
  // No percentage equals -1, so the next Show draws.
  percent_ = -1;
}
