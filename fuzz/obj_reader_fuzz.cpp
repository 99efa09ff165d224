// Reads arbitrary bytes as an OBJ file and cuts the mesh into pieces for 16-bit indices: every
// input either gives a mesh whose indices lie within its vertices or fails with a message.
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "tools/scene_builder/geometry.h"
#include "tools/scene_builder/obj_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Geometry geometry;
  try {
    geometry = ReadObj({reinterpret_cast<const char*>(data), size}, "fuzz.obj");
  } catch (const std::runtime_error&) {
    return 0;
  }
  for (const Geometry& piece : SplitForIndices(geometry)) {
    if (piece.vertices.size() > kMaxIndexedVertices || piece.indices.size() % 3 != 0) std::abort();
    for (const std::uint32_t index : piece.indices) {
      if (index >= piece.vertices.size()) std::abort();
    }
  }
  return 0;
}
