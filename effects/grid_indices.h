#pragma once

#include <cstdint>
#include <vector>

// The triangle list of a grid of rows × columns vertices numbered row by row: for each cell with
// corners A (top left), B (top right), C (bottom left) and D (bottom right), the triangles
// (C, A, B) and (C, B, D). Empty with fewer than two rows or columns.
std::vector<std::uint16_t> GridIndices(int rows, int columns);
