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

// Writes the mesh's chunks: indexed (chunks -3 and -2) when that is smaller and every index fits
// 16 bits, else as a plain triangle list (chunk -1).
void WriteGeometry(ObjectRecordWriter& record, const Geometry& geometry);

// Generated shapes, centred on the origin, z up.
Geometry MakeBox(float sizeX, float sizeY, float sizeZ);
Geometry MakePlane(float sizeX, float sizeY, int segments);  // in z = 0, facing +z
Geometry MakeSphere(float radius, int segments, int rings);
Geometry MakeTorus(float radius, float tubeRadius, int segments, int sides);
