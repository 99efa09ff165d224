/*
 * Loads a scene file's bytes into a SceneWorld on a null device and reports what the world then
 * holds, so the figures describe the loaded scene rather than the raw records. SummariseScene
 * fills a SceneSummary, from which the two output functions write either lines of text or a JSON
 * object without needing the world again.
 */
#include "tools/scene_builder/scene_summary.h"

#include <algorithm>
#include <sstream>

#include "scene/flare.h"
#include "scene/mesh.h"
#include "scene/scene_world.h"
#include "tools/scene_builder/null_device.h"

namespace {

// Anything that is not a Mesh is reported as a flare, with the fixed figures of one quad: 4
// vertices, 2 triangles, no indices. A further kind of SceneObject would need a branch of its own
// here.
std::vector<SceneSummary::Object> Objects(
    const std::vector<std::unique_ptr<SceneObject>>& objects) {
  std::vector<SceneSummary::Object> out;
  for (const auto& object : objects) {
    if (const auto* mesh = dynamic_cast<const Mesh*>(object.get())) {
      out.push_back({false, mesh->vertexCount(), mesh->primitiveCount(), mesh->indexed()});
    } else {
      out.push_back({true, 4, 2, false});
    }
  }
  return out;
}

// The keys a camera track moves between: a track of one key holds it at all times, as a
// constant does, and has none.
std::int32_t MovingKeys(const KeyTrack& track) {
  // Tracks of 0 and 1 keys both give 0, and one of 5 keys gives 5.
  return track.KeyCount() > 1 ? track.KeyCount() : 0;
}

void ObjectsText(std::ostringstream& out, const char* pass,
                 const std::vector<SceneSummary::Object>& objects) {
  out << pass << " objects: " << objects.size() << "\n";
  for (const auto& object : objects) {
    out << "  " << (object.flare ? "flare" : "mesh") << " " << object.vertices << " vertices, "
        << object.primitives << " triangles" << (object.indexed ? ", indexed" : "") << "\n";
  }
}

// The strings written are fixed words, so nothing needs escaping. An empty list gives "[]".
void ObjectsJson(std::ostringstream& out, const std::vector<SceneSummary::Object>& objects) {
  out << "[";
  for (std::size_t i = 0; i < objects.size(); ++i) {
    const auto& object = objects[i];
    out << (i ? ", " : "") << "{\"kind\": \"" << (object.flare ? "flare" : "mesh")
        << "\", \"vertices\": " << object.vertices << ", \"primitives\": " << object.primitives
        << ", \"indexed\": " << (object.indexed ? "true" : "false") << "}";
  }
  out << "]";
}

}  // namespace

SceneSummary SummariseScene(const std::vector<std::uint8_t>& bytes) {
  // Made on the first call and shared by later ones; being static, it outlives each call's world.
  static const Ref<IDirect3DDevice8> device = MakeNullDevice();
  ByteReader reader;
  reader.buffer = bytes;
  SceneWorld world(BufferDevice{device.get(), false});
  world.Load(reader, 1.0f);

  SceneSummary summary;
  summary.duration = world.duration();
  summary.materials = world.materialCount();
  summary.textureNumbers = world.textureNumbers();
  // std::unique drops only neighbouring repeats, so the sort has to come first: 3, 1, 3 becomes 1,
  // 3, 3 and then 1, 3.
  std::sort(summary.textureNumbers.begin(), summary.textureNumbers.end());
  summary.textureNumbers.erase(
      std::unique(summary.textureNumbers.begin(), summary.textureNumbers.end()),
      summary.textureNumbers.end());
  for (const auto& light : world.lights()) {
    // Any type other than a spot light ends up as "point" in both outputs.
    summary.lights.push_back({light->light().Type == D3DLIGHT_SPOT, light->link()});
  }
  summary.opaque = Objects(world.opaqueObjects());
  summary.blended = Objects(world.blendedObjects());
  summary.eyeKeys = MovingKeys(world.eyeTrack());
  summary.targetKeys = MovingKeys(world.targetTrack());
  summary.fovKeys = MovingKeys(world.fieldOfViewTrack());
  return summary;
}

// The texture numbers are kept in the summary but printed neither here nor in the JSON.
std::string SceneSummaryText(const SceneSummary& summary) {
  std::ostringstream out;
  out << "duration: " << summary.duration << " ms\n"
      << "materials: " << summary.materials << "\n"
      << "lights: " << summary.lights.size() << "\n";
  for (const auto& light : summary.lights) {
    out << "  " << (light.spot ? "spot" : "point") << ", link " << light.link << "\n";
  }
  ObjectsText(out, "opaque", summary.opaque);
  ObjectsText(out, "blended", summary.blended);
  out << "camera: " << summary.eyeKeys << " eye keys, " << summary.targetKeys << " target keys, "
      << summary.fovKeys << " field-of-view keys\n";
  return out.str();
}

// Writes a single line ending in a newline, with the keys in a fixed order, so equal summaries
// give equal text.
std::string SceneSummaryJson(const SceneSummary& summary) {
  std::ostringstream out;
  out << "{\"duration\": " << summary.duration << ", \"materials\": " << summary.materials
      << ", \"lights\": [";
  for (std::size_t i = 0; i < summary.lights.size(); ++i) {
    out << (i ? ", " : "") << "{\"kind\": \"" << (summary.lights[i].spot ? "spot" : "point")
        << "\", \"link\": " << summary.lights[i].link << "}";
  }
  out << "], \"opaque\": ";
  ObjectsJson(out, summary.opaque);
  out << ", \"blended\": ";
  ObjectsJson(out, summary.blended);
  out << ", \"camera\": {\"eyeKeys\": " << summary.eyeKeys
      << ", \"targetKeys\": " << summary.targetKeys << ", \"fovKeys\": " << summary.fovKeys
      << "}}\n";
  return out.str();
}
