#pragma once

#include <string>
#include <string_view>

#include "tools/scene_builder/geometry.h"

// A Wavefront OBJ file's faces as one mesh: positions, texture coordinates and normals (v, vt,
// vn; negative indices count back from the latest), polygons split into fans of triangles.
//
// Corners without a normal of their own are shaded by smoothing groups: after "s 1" (any number
// but 0) a corner gets the normalised sum of the normals of the faces of the same group around
// its position, so the group looks round; after "s off" or "s 0", and before any "s", a face is
// flat, each corner with the face's own normal. Texture coordinates flip v, as OBJ's origin is
// at the bottom.
//
// A "#" begins a comment that runs to the end of its line, on any line; a line that ends in
// "\" (after its comment, if any, is taken off) goes on on the next line. Other statements (o,
// g, usemtl, mtllib, ...) are ignored. Mistakes throw with the file name and the number of the
// line the statement begins on.
Geometry ReadObj(std::string_view text, const std::string& fileName);
