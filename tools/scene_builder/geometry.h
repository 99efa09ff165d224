#pragma once

#include <cstdint>
#include <vector>

#include "scene/scene_file.h"
#include "tools/scene_builder/scene_file_writer.h"

// A triangle mesh for a scene file: shared vertices and three indices per triangle, wound
// counter-clockwise seen from the front, as the player culls clockwise triangles.
struct Geometry {
  std::vector<SceneVertex> vertices;
  std::vector<std::uint32_t> indices;
};

// The most vertices that 16-bit indices reach.
inline constexpr std::size_t kMaxIndexedVertices = 65536;

// The mesh in pieces of at most kMaxIndexedVertices vertices each, so that every piece can be
// written indexed: the triangles in their order, a new piece started where the next triangle
// would bring in one vertex too many (vertices on a seam are copied into both pieces). A mesh
// of no more vertices is its own one piece.
std::vector<Geometry> SplitForIndices(const Geometry& geometry);

// Writes the mesh's chunks: indexed (chunks -3 and -2) when that is smaller and every index fits
// 16 bits, else as a plain triangle list (chunk -1).
void WriteGeometry(ObjectRecordWriter& record, const Geometry& geometry);

// Generated shapes, centred on the origin, z up.
Geometry MakeBox(float sizeX, float sizeY, float sizeZ);
Geometry MakePlane(float sizeX, float sizeY, int segments);  // in z = 0, facing +z
Geometry MakeSphere(float radius, int segments, int rings);
Geometry MakeTorus(float radius, float tubeRadius, int segments, int sides);
