/*
 * Numbers the corners of each grid cell and lists its two triangles.
 */
#include "effects/grid_indices.h"

std::vector<std::uint16_t> GridIndices(int rows, int columns) {
  std::vector<std::uint16_t> indices;
  for (int r = 1; r < rows; ++r) {
    for (int c = 1; c < columns; ++c) {
      // With 3 columns the first cell gives 3, 0, 1, 3, 1, 4. More than 65536 vertices would wrap
      // the casts.
      const auto a = static_cast<std::uint16_t>((r - 1) * columns + c - 1);
      const auto b = static_cast<std::uint16_t>(a + 1);
      const auto cc = static_cast<std::uint16_t>(r * columns + c - 1);
      const auto d = static_cast<std::uint16_t>(cc + 1);
      indices.insert(indices.end(), {cc, a, b, cc, b, d});
    }
  }
  return indices;
}
