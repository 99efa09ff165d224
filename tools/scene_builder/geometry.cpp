/*
 * Generates simple meshes and writes meshes into object records. Each Make function describes its
 * shape as one or more surfaces over (s, t), and AddGrid samples a surface into shared vertices
 * and triangles. SplitForIndices cuts a mesh that is too large for 16-bit indices, and
 * WriteGeometry picks the smaller of the indexed and plain forms for one mesh. WriteGeometry does
 * not split, so a caller that wants a large mesh indexed has to split it first and write each
 * piece.
 */
#include "tools/scene_builder/geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace {

constexpr float kPi = std::numbers::pi_v<float>;

struct Vec {
  float x, y, z;
};

// Adds a grid of (columns + 1) × (rows + 1) vertices from a surface function of (s, t) in
// [0, 1]², giving position and normal, and two triangles per cell.
template <typename Surface>
void AddGrid(Geometry& geometry, int columns, int rows, Surface surface) {
  // Indices count from here, so several grids can share one mesh, as the six faces of a box do.
  const auto first = static_cast<std::uint32_t>(geometry.vertices.size());
  for (int row = 0; row <= rows; ++row) {
    for (int column = 0; column <= columns; ++column) {
      // s reaches both 0 and 1, so a surface that closes on itself repeats its first column at the
      // seam, with the same positions but the other end of the texture.
      const float s = static_cast<float>(column) / static_cast<float>(columns);
      const float t = static_cast<float>(row) / static_cast<float>(rows);
      Vec position, normal;
      surface(s, t, position, normal);
      geometry.vertices.push_back(
          {position.x, position.y, position.z, normal.x, normal.y, normal.z, s, 1 - t});
    }
  }
  const auto stride = static_cast<std::uint32_t>(columns + 1);
  for (std::uint32_t row = 0; row < static_cast<std::uint32_t>(rows); ++row) {
    for (std::uint32_t column = 0; column < stride - 1; ++column) {
      // With 2 columns the stride is 3, and the second cell of the first row has a, b, c, d = 1,
      // 2, 4, 5, giving triangles 1 2 5 and 1 5 4. They wind counter-clockwise seen from the side
      // where the s direction × the t direction points, so a surface must choose its directions to
      // make that the outside.
      const std::uint32_t a = first + row * stride + column, b = a + 1, c = a + stride, d = c + 1;
      geometry.indices.insert(geometry.indices.end(), {a, b, d, a, d, c});
    }
  }
}

// The minimum, at least 1 in each call, also keeps AddGrid from dividing by zero. At the upper
// limit a 256 by 256 grid has 257 * 257 = 66049 vertices, more than 16-bit indices reach.
void RequireSegments(int segments, int minimum, const char* what) {
  if (segments < minimum || segments > 256) {
    throw std::runtime_error(std::string(what) + " must be " + std::to_string(minimum) + " to 256");
  }
}

}  // namespace

std::vector<Geometry> SplitForIndices(const Geometry& geometry) {
  if (geometry.vertices.size() <= kMaxIndexedVertices) return {geometry};
  std::vector<Geometry> pieces(1);
  // Where each vertex went in the current piece, valid where its stamp is the piece's number.
  std::vector<std::uint32_t> placed(geometry.vertices.size());
  // The current piece's number is pieces.size(), which starts at 1, so 0 means not placed yet.
  // Starting a new piece makes all stamps stale at once, with nothing to clear.
  std::vector<std::size_t> stamp(geometry.vertices.size(), 0);
  for (std::size_t i = 0; i + 3 <= geometry.indices.size(); i += 3) {
    const auto isNew = [&](std::uint32_t v) { return stamp.at(v) != pieces.size(); };
    // A vertex named twice by one triangle is counted twice, so the count can be too high but not
    // too low, and the limit holds. At 65534 vertices, a triangle with two new ones still fits,
    // while one with three starts a new piece.
    const std::size_t added =
        std::count_if(geometry.indices.begin() + i, geometry.indices.begin() + i + 3, isNew);
    if (pieces.back().vertices.size() + added > kMaxIndexedVertices) pieces.emplace_back();
    // Taken only after emplace_back, which may move the pieces. After a new piece has started,
    // isNew is true again for all three corners, so shared vertices are copied into it.
    Geometry& piece = pieces.back();
    for (std::size_t corner = i; corner < i + 3; ++corner) {
      const std::uint32_t v = geometry.indices[corner];
      if (isNew(v)) {
        stamp[v] = pieces.size();
        placed[v] = static_cast<std::uint32_t>(piece.vertices.size());
        piece.vertices.push_back(geometry.vertices[v]);
      }
      piece.indices.push_back(placed[v]);
    }
  }
  return pieces;
}

void WriteGeometry(ObjectRecordWriter& record, const Geometry& geometry) {
  const std::size_t triangles = geometry.indices.size() / 3;
  const std::size_t listBytes = triangles * 3 * sizeof(SceneVertex);
  // An index takes 2 bytes, so a triangle takes 6. A box has 24 vertices and 12 triangles: 24
  // vertices plus 72 bytes, against 36 vertices as a list. A lone triangle shares nothing, so its
  // list is smaller.
  const std::size_t indexedBytes = geometry.vertices.size() * sizeof(SceneVertex) + triangles * 6;
  if (geometry.vertices.size() <= kMaxIndexedVertices && indexedBytes < listBytes) {
    record.IndexedVertices(geometry.vertices);
    std::vector<std::uint16_t> indices(geometry.indices.begin(),
                                       geometry.indices.begin() + triangles * 3);
    record.Indices(indices);
    return;
  }
  std::vector<SceneVertex> list;
  for (std::size_t i = 0; i < triangles * 3; ++i) {
    list.push_back(geometry.vertices.at(geometry.indices[i]));
  }
  record.Vertices(list);
}

Geometry MakeBox(float sizeX, float sizeY, float sizeZ) {
  Geometry box;
  const Vec half{sizeX / 2, sizeY / 2, sizeZ / 2};
  // Each face: its normal axis and sign, and two axes (u, v) with u × v = normal.
  struct Face {
    int axis;
    float sign;
  };
  // The faces share no vertices, because each corner needs a different normal on each of its three
  // faces.
  for (const Face face :
       {Face{0, 1}, Face{0, -1}, Face{1, 1}, Face{1, -1}, Face{2, 1}, Face{2, -1}}) {
    const int u = (face.axis + 1) % 3, v = (face.axis + 2) % 3;
    AddGrid(box, 1, 1, [&](float s, float t, Vec& position, Vec& normal) {
      float p[3], n[3] = {0, 0, 0};
      const float h[3] = {half.x, half.y, half.z};
      p[face.axis] = face.sign * h[face.axis];
      n[face.axis] = face.sign;
      // Mirrored on the negative side, so both faces wind counter-clockwise from outside.
      p[u] = (2 * s - 1) * h[u] * face.sign;
      // For a box of 2 × 4 × 6, the +x face at s = 1, t = 0 gives (1, 2, -3), and the -x face
      // gives (-1, -2, -3).
      p[v] = (2 * t - 1) * h[v];
      position = {p[0], p[1], p[2]};
      normal = {n[0], n[1], n[2]};
    });
  }
  return box;
}

Geometry MakePlane(float sizeX, float sizeY, int segments) {
  RequireSegments(segments, 1, "plane segments");
  Geometry plane;
  AddGrid(plane, segments, segments, [&](float s, float t, Vec& position, Vec& normal) {
    position = {(s - 0.5f) * sizeX, (t - 0.5f) * sizeY, 0};
    normal = {0, 0, 1};
  });
  return plane;
}

Geometry MakeSphere(float radius, int segments, int rings) {
  RequireSegments(segments, 3, "sphere segments");
  // A single ring would have only the two poles; with 2, the middle row lies on the equator.
  RequireSegments(rings, 2, "sphere rings");
  Geometry sphere;
  AddGrid(sphere, segments, rings, [&](float s, float t, Vec& position, Vec& normal) {
    // up runs from -π/2 to π/2. The first and last rows each fall together at a pole, so one
    // triangle of every cell there has no area to speak of.
    const float around = 2 * kPi * s, up = kPi * (t - 0.5f);
    normal = {std::cos(up) * std::cos(around), std::cos(up) * std::sin(around), std::sin(up)};
    position = {radius * normal.x, radius * normal.y, radius * normal.z};
  });
  return sphere;
}

Geometry MakeTorus(float radius, float tubeRadius, int segments, int sides) {
  RequireSegments(segments, 3, "torus segments");
  RequireSegments(sides, 3, "torus sides");
  Geometry torus;
  AddGrid(torus, segments, sides, [&](float s, float t, Vec& position, Vec& normal) {
    const float around = 2 * kPi * s, tube = 2 * kPi * t;
    normal = {std::cos(tube) * std::cos(around), std::cos(tube) * std::sin(around), std::sin(tube)};
    // The distance from the z axis: with radius 3 and tubeRadius 1 it is 4 on the outside of the
    // ring (tube = 0) and 2 on the inside (tube = π).
    const float ring = radius + tubeRadius * std::cos(tube);
    position = {ring * std::cos(around), ring * std::sin(around), tubeRadius * std::sin(tube)};
  });
  return torus;
}
