#pragma once

#include <array>
#include <cstdint>

#include "archive/method20_tables.h"

// What one compressed entry is made of, for tests and benchmarks.
struct CompressionStatistics {
  std::uint32_t normalBlocks = 0;
  std::array<std::uint32_t, method20::kMaxChannels + 1> audioBlocks{};  // by channel count
  std::uint32_t deltaTableSets = 0;
  std::array<std::uint64_t, 5> tokens{};  // by TokenKind
};
