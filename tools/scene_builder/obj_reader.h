#pragma once

#include <string>
#include <string_view>

#include "tools/scene_builder/geometry.h"

// A Wavefront OBJ file's faces as one mesh: positions, texture coordinates and normals (v, vt,
// vn; negative indices count back from the latest), polygons split into fans of triangles.
// Corners without a normal get the normalised sum of the normals of the faces around their
// position (smooth shading). Texture coordinates flip v, as OBJ's origin is at the bottom.
// Other statements (o, g, s, usemtl, mtllib, ...) are ignored. Mistakes throw with the file
// name and line number.
Geometry ReadObj(std::string_view text, const std::string& fileName);
