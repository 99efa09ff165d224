/*
 * Multiplies and inverts 4x4 matrices and applies them to vectors, with translation in the fourth
 * row, so Multiply(a, b) applies a first and b second. Each function returns a new value and
 * leaves its arguments alone.
 */
#include "platform/gl/matrix_math.h"

#include <cmath>
#include <utility>

D3DMATRIX Identity() {
  D3DMATRIX m{};
  m._11 = m._22 = m._33 = m._44 = 1.0f;
  return m;
}

D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
  D3DMATRIX result{};
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += a.m[row][k] * b.m[k][column];
      result.m[row][column] = sum;
    }
  }
  return result;
}

D3DMATRIX InverseTranspose(const D3DMATRIX& source) {
  // Gauss-Jordan elimination with partial pivoting, in double precision.
  double work[4][8];
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) {
      work[row][column] = source.m[row][column];
      work[row][column + 4] = row == column ? 1.0 : 0.0;
    }
  }
  for (int column = 0; column < 4; ++column) {
    int pivot = column;
    for (int row = column + 1; row < 4; ++row) {
      // Taking the largest remaining entry as pivot copes with a zero on the diagonal and keeps
      // rounding errors small.
      if (std::fabs(work[row][column]) > std::fabs(work[pivot][column])) pivot = row;
    }
    if (std::fabs(work[pivot][column]) < 1e-30) return Identity();
    if (pivot != column) {
      for (int k = 0; k < 8; ++k) std::swap(work[pivot][k], work[column][k]);
    }
    const double scale = 1.0 / work[column][column];
    for (int k = 0; k < 8; ++k) work[column][k] *= scale;
    for (int row = 0; row < 4; ++row) {
      // The pivot row is left out, since subtracting it from itself would clear it.
      if (row == column) continue;
      const double factor = work[row][column];
      for (int k = 0; k < 8; ++k) work[row][k] -= factor * work[column][k];
    }
  }
  D3DMATRIX result{};
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) {
      // The right half of work now holds the inverse; swapping the indices while copying
      // transposes it. A translation of 5 in _41 becomes -5 in _14, where it no longer reaches the
      // x, y and z of a normal.
      result.m[column][row] = static_cast<float>(work[row][column + 4]);
    }
  }
  return result;
}

D3DVECTOR TransformPoint(const D3DVECTOR& p, const D3DMATRIX& m) {
  return {p.x * m._11 + p.y * m._21 + p.z * m._31 + m._41,
          p.x * m._12 + p.y * m._22 + p.z * m._32 + m._42,
          p.x * m._13 + p.y * m._23 + p.z * m._33 + m._43};
}

D3DVECTOR TransformDirection(const D3DVECTOR& d, const D3DMATRIX& m) {
  return {d.x * m._11 + d.y * m._21 + d.z * m._31, d.x * m._12 + d.y * m._22 + d.z * m._32,
          d.x * m._13 + d.y * m._23 + d.z * m._33};
}
