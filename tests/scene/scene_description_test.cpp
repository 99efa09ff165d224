// Scene descriptions: demotool scene build turns them into scene files that load as described,
// and reports every mistake with the file and the place in it, writing nothing.
#include "tools/scene_builder/scene_description.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "scene/light.h"
#include "scene_fixture.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "tools/common/file_io.h"

namespace {

std::string WriteText(const TempDir& dir, const std::string& name, std::string_view text) {
  return dir.Write(name, std::vector<std::uint8_t>(text.begin(), text.end()));
}

// A quad with texture coordinates and normals of its own (indexed: smaller than six corners),
// and a bare triangle without either (a plain list: smaller than three corners and indices).
constexpr std::string_view kQuadObj =
    "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvt 0 0\nvt 1 1\nvn 0 0 2\n"
    "f 1/1/1 2/1/1 3/2/1 4/2/1\n";
constexpr std::string_view kBareObj = "v 0 0 0\nv 2 0 0\nv 0 2 0\nf 1 2 3\n";

// Every kind of object, every shape and every track, constant and keyed.
constexpr std::string_view kEveryFeature = R"({
  // Comments are allowed.
  "materials": [
    {"name": "shiny", "diffuse": [0.5, 0.25, 1], "specular": [1, 1, 1], "power": 20},
    {"ambient": [0.1, 0.2, 0.3], "emissive": [0, 0, 0.5], "texture": 3}
  ],
  "objects": [
    {"type": "mesh", "mesh": {"obj": "models/quad.obj"}, "material": "shiny",
     "position": [{"frame": 0, "value": [1, 2, 3]}, {"frame": 50, "value": [4, 5, 6]}],
     "rotation": [{"frame": 0, "angle": 0, "axis": [0, 0, 1]},
                  {"frame": 75, "angle": 90, "axis": [0, 0, 1]}],
     "scale": [2, 2, 2]},
    {"type": "mesh", "mesh": {"obj": "models/bare.obj"}, "material": 1, "colour": [1, 0, 0],
     "rotation": {"angle": 30, "axis": [1, 0, 0]},
     "scale": [{"frame": 0, "value": [1, 1, 1]}, {"frame": 10, "value": [3, 3, 3]}]},
    {"type": "mesh", "mesh": {"shape": "box", "size": [1, 2, 3]}, "position": [0, 0, 5]},
    {"type": "mesh", "mesh": {"shape": "sphere", "radius": 1, "segments": 8, "rings": 4}},
    {"type": "mesh", "mesh": {"shape": "torus", "radius": 2, "tube": 0.5, "segments": 12,
     "sides": 6}},
    {"type": "mesh", "mesh": {"shape": "plane", "size": [4, 4], "segments": 2}},
    {"type": "camera",
     "eye": [{"frame": 0, "value": [0, -10, 0], "out": [1, 0, 0]},
             {"frame": 20, "value": [10, -10, 0], "in": [0, -1, 0]},
             {"frame": 20, "value": [10, -10, 5]}],
     "target": [{"frame": 0, "value": [0, 0, 0]}, {"frame": 100, "value": [0, 0, 1]}],
     "fov": [{"frame": 0, "angle": 60}, {"frame": 25, "angle": 30}]},
    {"type": "point", "colour": [1, 0.5, 0], "position": [1, 1, 1], "link": 7},
    {"type": "spot", "position": [0, 0, 10], "target": [0, 0, 0]},
    {"type": "spot", "colour": [0, 1, 0], "position": [5, 0, 10], "link": 5},
    {"type": "flare", "colour": [1, 1, 0.5],
     "position": [{"frame": 0, "value": [0, 0, 2]}, {"frame": 60, "value": [0, 0, 4]}]}
  ]
}
)";

// The description and its OBJ files in a folder of their own.
class DescribedScene {
 public:
  DescribedScene() {
    std::filesystem::create_directory(dir_.path() + "/models");
    WriteText(dir_, "models/quad.obj", kQuadObj);
    WriteText(dir_, "models/bare.obj", kBareObj);
    description_ = WriteText(dir_, "scene.json", kEveryFeature);
  }
  const std::string& description() const { return description_; }
  std::string Path(const std::string& name) const { return dir_.path() + "/" + name; }

 private:
  TempDir dir_;
  std::string description_;
};

TEST(SceneDescriptionCommand, BuildThenDumpShowsEveryObject) {
  const DescribedScene scene;
  const std::string built = scene.Path("built.scene");
  const ProcessResult build =
      RunProcess({BuiltProgram("demotool"), "scene", "build", scene.description(), "-o", built});
  ASSERT_EQ(build.exitStatus, 0) << build.errors;
  EXPECT_EQ(build.output, "");

  const ProcessResult dump =
      RunProcess({BuiltProgram("demotool"), "scene", "dump", "--json", built});
  ASSERT_EQ(dump.exitStatus, 0) << dump.errors;
  // Meshes: the quad indexed, the bare triangle a list, then box, sphere, torus and plane; the
  // target's last key at frame 100 sets the duration.
  EXPECT_EQ(dump.output,
            "{\"duration\": 4000, \"materials\": 2, \"lights\": [{\"kind\": \"point\", \"link\": "
            "7}, {\"kind\": \"spot\", \"link\": 1}, {\"kind\": \"spot\", \"link\": 5}], "
            "\"opaque\": [{\"kind\": \"mesh\", \"vertices\": 4, \"primitives\": 2, \"indexed\": "
            "true}, {\"kind\": \"mesh\", \"vertices\": 3, \"primitives\": 1, \"indexed\": false}, "
            "{\"kind\": \"mesh\", \"vertices\": 24, \"primitives\": 12, \"indexed\": true}, "
            "{\"kind\": \"mesh\", \"vertices\": 45, \"primitives\": 64, \"indexed\": true}, "
            "{\"kind\": \"mesh\", \"vertices\": 91, \"primitives\": 144, \"indexed\": true}, "
            "{\"kind\": \"mesh\", \"vertices\": 9, \"primitives\": 8, \"indexed\": true}, "
            "{\"kind\": \"flare\", \"vertices\": 4, \"primitives\": 2, \"indexed\": false}], "
            "\"blended\": [], \"camera\": {\"eyeKeys\": 3, \"targetKeys\": 2, \"fovKeys\": 2}}\n");
}

using SceneDescriptionTest = SceneTest;

TEST_F(SceneDescriptionTest, RecordsCarryTheDescribedValues) {
  const DescribedScene scene;
  const SceneFileWriter file = ReadSceneDescription(scene.description());

  ASSERT_EQ(file.materials.size(), 2u);
  const MaterialRecord& shiny = file.materials[0];
  EXPECT_EQ(shiny.ambient[1], 0.25f);  // the diffuse colour without an ambient one
  EXPECT_EQ(shiny.specular[2], 1);
  EXPECT_EQ(shiny.power, 20);
  EXPECT_EQ(shiny.textureNumber, -1);
  const MaterialRecord& second = file.materials[1];
  EXPECT_EQ(second.diffuse[0], 1);
  EXPECT_EQ(second.ambient[2], 0.3f);
  EXPECT_EQ(second.emissive[2], 0.5f);
  EXPECT_EQ(second.textureNumber, 3);

  // Records in the description's order, a target right after its camera and its spot light.
  const struct {
    std::int32_t kind, subkind, link, material;
    float position[3], color[3];
  } records[] = {
      {kMeshKind, 0, 0, 0, {1, 2, 3}, {1, 1, 1}},
      {kMeshKind, 0, 0, 1, {0, 0, 0}, {1, 0, 0}},
      {kMeshKind, 0, 0, -1, {0, 0, 5}, {1, 1, 1}},
      {kMeshKind, 0, 0, -1, {0, 0, 0}, {1, 1, 1}},
      {kMeshKind, 0, 0, -1, {0, 0, 0}, {1, 1, 1}},
      {kMeshKind, 0, 0, -1, {0, 0, 0}, {1, 1, 1}},
      {kCameraKind, 0, 0, -1, {0, -10, 0}, {1, 1, 1}},
      {kTargetKind, kCameraTargetSubkind, 0, -1, {0, 0, 0}, {1, 1, 1}},
      {kFlareOrPointLightKind, -1, 7, -1, {1, 1, 1}, {1, 0.5f, 0}},
      {kSpotLightKind, 0, 1, -1, {0, 0, 10}, {1, 1, 1}},
      {kTargetKind, kSpotTargetSubkind, 1, -1, {0, 0, 0}, {1, 1, 1}},
      {kSpotLightKind, 0, 5, -1, {5, 0, 10}, {0, 1, 0}},
      {kFlareOrPointLightKind, kFlareSubkind, 0, -1, {0, 0, 2}, {1, 1, 0.5f}},
  };
  ASSERT_EQ(file.objects.size(), std::size(records));
  for (std::size_t i = 0; i < std::size(records); ++i) {
    const ObjectHeader& header = file.objects[i].header();
    const auto& expected = records[i];
    EXPECT_EQ(header.kind, expected.kind) << i;
    EXPECT_EQ(header.subkind, expected.subkind) << i;
    EXPECT_EQ(header.link, expected.link) << i;
    EXPECT_EQ(header.materialNumber, expected.material) << i;
    for (int axis = 0; axis < 3; ++axis) {
      EXPECT_EQ(header.position[axis], expected.position[axis]) << i;
      EXPECT_EQ(header.color[axis], expected.color[axis]) << i;
    }
  }
  EXPECT_EQ(file.objects[0].header().rotationKeyCount, 2);
  EXPECT_EQ(file.objects[0].header().scaleKeyCount, 1);  // a constant scale is one key
  EXPECT_EQ(file.objects[1].header().rotationKeyCount, 1);
  EXPECT_EQ(file.objects[6].header().angle, 60);  // the first field-of-view key

  // The bare triangle's corners get its face's normal, as a plain triangle list (chunk -1).
  const std::vector<std::uint8_t>& chunks = file.objects[1].chunks();
  std::int32_t tag;
  std::memcpy(&tag, chunks.data(), sizeof tag);
  ASSERT_EQ(tag, kVerticesChunk);
  SceneVertex corner;
  std::memcpy(&corner, chunks.data() + sizeof tag + sizeof(SceneVertex), sizeof corner);
  EXPECT_EQ(corner.x, 2);
  EXPECT_EQ(corner.nz, 1);

  // The tangents reach the player's control points: value + 1.776 × 20 frames × tangent.
  SceneWorld world = Loaded(file);
  const auto& eye = world.eyeTrack().keys();
  ASSERT_EQ(eye.size(), 3u);
  EXPECT_FLOAT_EQ(eye[0].out.x, 1.776f * 20);
  EXPECT_FLOAT_EQ(eye[1].in.y, -10 - 1.776f * 20);
  AngleTrack fieldOfView = world.fieldOfViewTrack();
  EXPECT_FLOAT_EQ(fieldOfView.Evaluate(25), 30 * 0.017453292f);
  ASSERT_EQ(world.lights().size(), 3u);
  EXPECT_EQ(world.lights()[0]->light().Diffuse.g, 0.5f);
  EXPECT_EQ(world.lights()[2]->light().Diffuse.g, 1);
}

TEST(SceneDescriptionMistakes, NameTheFileAndThePlace) {
  const struct {
    std::string_view description;
    std::string_view failure;  // after the description's path and ": "
  } cases[] = {
      {R"({"objects": [})", "line 1, column 14: syntax error while parsing value"},
      // A number too large for a double: the library's exception gives no place.
      {"1e400", "line 1, column 1: number overflow parsing '1e400'"},
      {"{\"duration\":\n    1e400}", "line 2, column 5: number overflow parsing '1e400'"},
      {R"({"objects": [{"type": "mesh", "mesh": {"shape": "box", "size": [1, 1, 1]}},
                       {"type": "mesh", "mesh": {"shape": "box", "size": [1, 1, 1]}},
                       {"type": "mesh", "mesh": {"shape": "cone"}}]})",
       "objects[2].mesh: unknown shape 'cone' (box, sphere, torus, plane)"},
      {R"({"objects": [{"type": "mesh", "mesh": {"obj": "missing.obj"}}]})",
       "objects[0].mesh.obj: DIR/missing.obj: no such file or directory"},
      {R"({"objects": [{"type": "mesh", "mesh": {"obj": "bad.obj"}}]})",
       "objects[0].mesh.obj: DIR/bad.obj:2: position index 2 out of range"},
      {R"({"objects": [{"type": "mesh", "mesh": {"obj": "empty.obj"}}]})",
       "objects[0].mesh.obj: DIR/empty.obj has no faces"},
      {R"({"objects": [{"type": "mesh", "mesh": {"shape": "sphere", "radius": 1, "rings": 1}}]})",
       "objects[0].mesh: sphere rings must be 2 to 256"},
      {R"({"objects": [{"type": "mesh", "mesh": {"shape": "box", "size": [1, 0, 1]}}]})",
       "objects[0].mesh.size: sizes must be greater than 0"},
      {R"({"objects": [{"type": "mesh"}]})", "objects[0]: missing key 'mesh'"},
      {R"({"objects": [{"type": "lamp"}]})",
       "objects[0].type: unknown type 'lamp' (mesh, camera, point, spot, flare)"},
      {R"({"objects": [{"type": "point", "color": [1, 1, 1]}]})",
       "objects[0]: unknown key 'color' (did you mean 'colour'?)"},
      {R"({"materials": [{"difuse": [1, 1, 1]}]})",
       "materials[0]: unknown key 'difuse' (did you mean 'diffuse'?)"},
      {R"({"objects": [{"type": "point", "brightness": 1}]})",
       "objects[0]: unknown key 'brightness' (type, colour, position, link)"},
      {R"({"duraton": 1})", "unknown key 'duraton' (did you mean 'duration'?)"},
      {R"({"objects": [{"type": "point", "position": [1, 1]}]})",
       "objects[0].position: expected an array of 3 numbers"},
      {R"({"objects": [{"type": "camera", "eye": [{"frame": 10, "value": [0, 0, 0]},
                                                  {"frame": 5, "value": [0, 0, 0]}]}]})",
       "objects[0].eye[1].frame: comes before the frame of the key before it"},
      {R"({"objects": [{"type": "camera", "fov": []}]})", "objects[0].fov: needs at least one key"},
      {R"({"objects": [{"type": "mesh", "mesh": {"shape": "box", "size": [1, 1, 1]},
           "rotation": {"angle": 1, "axis": [0, 0, 0]}}]})",
       "objects[0].rotation.axis: must not be [0, 0, 0]"},
      {R"({"objects": [{"type": "mesh", "mesh": {"shape": "box", "size": [1, 1, 1]},
           "rotation": [{"frame": 0, "angle": 0, "axis": [0, 0, 1]},
                        {"frame": 1, "angle": 1e8, "axis": [0, 0, 1]}]}]})",
       "objects[0].rotation: turns so far that it would need more than 100000 keys, each under "
       "half a turn from the next"},
      {R"({"objects": [{"type": "flare", "position": [{"frame": 0, "value": [0, 0, 1e39]}]}]})",
       "objects[0].position[0].value[2]: number out of range"},
      {R"({"materials": [{"name": "a"}], "objects": [{"type": "mesh", "material": "b",
           "mesh": {"shape": "box", "size": [1, 1, 1]}}]})",
       "objects[0].material: no material is named 'b'"},
      {R"({"materials": [{}], "objects": [{"type": "mesh", "material": 1,
           "mesh": {"shape": "box", "size": [1, 1, 1]}}]})",
       "objects[0].material: must be 0 to 0"},
      {R"({"objects": [{"type": "spot", "link": 2}, {"type": "spot"}]})",
       "objects[1]: link 2 is taken by the spot light objects[0]"},
      {R"([1, 2])", "expected an object"},
  };
  const TempDir dir;
  WriteText(dir, "bad.obj", "v 0 0 0\nf 1 2 4\n");
  WriteText(dir, "empty.obj", "v 0 0 0\n");
  for (const auto& c : cases) {
    const std::string path = WriteText(dir, "scene.json", c.description);
    std::string expected(c.failure);
    for (auto at = expected.find("DIR"); at != std::string::npos; at = expected.find("DIR")) {
      expected.replace(at, 3, dir.path());
    }
    try {
      ReadSceneDescription(path);
      ADD_FAILURE() << c.description;
    } catch (const std::runtime_error& failure) {
      EXPECT_EQ(std::string(failure.what()).substr(0, path.size() + 2 + expected.size()),
                path + ": " + expected);
    }
  }
}

TEST(SceneDescriptionCommand, FailedBuildKeepsTheOldFile) {
  const TempDir dir;
  const std::string description =
      WriteText(dir, "hall.json", R"({"objects": [{"type": "mesh", "mesh": {"shape": "cone"}}]})");
  const std::string output = WriteText(dir, "hall.scene", "old");
  const ProcessResult build =
      RunProcess({BuiltProgram("demotool"), "scene", "build", description, "-o", output});
  EXPECT_EQ(build.exitStatus, 1);
  EXPECT_EQ(build.errors, "demotool scene: " + description +
                              ": objects[0].mesh: unknown shape 'cone' (box, sphere, torus, "
                              "plane)\n");
  EXPECT_EQ(ReadWholeFile(output), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);

  const ProcessResult noOutput =
      RunProcess({BuiltProgram("demotool"), "scene", "build", description});
  EXPECT_EQ(noOutput.exitStatus, 1);
  EXPECT_NE(noOutput.errors.find("build needs -o FILE"), std::string::npos);
}

// Descriptions as an author writes them, built and then loaded by demotool scene dump --json:
// how long still scenes last, views from above, the lights the player can light, meshes too
// big for one indexed piece; or the mistake that stops the build.
TEST(SceneDescriptionCommand, BuiltScenesDumpAsDescribed) {
  const std::string box = R"({"type": "mesh", "mesh": {"shape": "box", "size": [1, 1, 1]}})";
  const std::string boxDump =
      R"({"kind": "mesh", "vertices": 24, "primitives": 12, "indexed": true})";
  const auto lights = [](int count) {
    std::string list;
    for (int i = 0; i < count; ++i) list += R"(, {"type": "point", "position": [0, 0, 5]})";
    return list;
  };
  std::string eightLightsDump;
  for (int i = 0; i < 8; ++i) eightLightsDump += R"({"kind": "point", "link": 0}, )";
  eightLightsDump.resize(eightLightsDump.size() - 2);
  // A flare that rises until frame 100 (4 s).
  const std::string rising = R"({"type": "flare", "position": [{"frame": 0, "value": [0, 0, 0]},
      {"frame": 100, "value": [0, 0, 1]}]})";
  const std::string noCamera = R"("camera": {"eyeKeys": 0, "targetKeys": 0, "fovKeys": 0}})";

  const struct {
    std::string description;
    std::string dump;     // what scene dump --json prints of the built scene, or
    std::string failure;  // what the build reports after the description's path and ": "
  } cases[] = {
      // A still scene lasts its duration, rounded to the millisecond.
      {R"({"duration": 2.5, "objects": [)" + box + "]}",
       R"({"duration": 2500, "materials": 0, "lights": [], "opaque": [)" + boxDump +
           R"(], "blended": [], )" + noCamera,
       ""},
      {R"({"duration": 0.0417, "objects": []})",
       R"({"duration": 42, "materials": 0, "lights": [], "opaque": [], "blended": [], )" + noCamera,
       ""},
      // Keys that last as long as the duration, or longer than it.
      {R"({"duration": 4, "objects": [)" + rising + "]}",
       R"({"duration": 4000, "materials": 0, "lights": [], "opaque": [{"kind": "flare", )"
       R"("vertices": 4, "primitives": 2, "indexed": false}], "blended": [], )" +
           noCamera,
       ""},
      {R"({"duration": 3, "objects": [)" + rising + "]}", "",
       "duration: the scene's keys last 4000 ms, longer than 3000 ms"},
      {R"({"duration": 0, "objects": []})", "", "duration: must be greater than 0"},
      {R"({"duration": 1e7, "objects": []})", "", "duration: must be 0.001 to 2147483 seconds"},
      // Scale and field-of-view keys do not make a scene last.
      {R"({"objects": [{"type": "camera",
           "fov": [{"frame": 0, "angle": 40}, {"frame": 50, "angle": 60}]},
           {"type": "mesh", "mesh": {"shape": "box", "size": [1, 1, 1]},
            "scale": [{"frame": 0, "value": [1, 1, 1]}, {"frame": 50, "value": [2, 2, 2]}]}]})",
       "",
       "the scene would last 0 ms, as no position, eye, target or rotation key lies after frame 0; "
       "give it a top-level \"duration\" in seconds"},
      // Straight down: the camera's constant eye and target have no keys.
      {R"({"duration": 1,
           "objects": [{"type": "camera", "eye": [0, 0, 10], "target": [0, 0, 0]}]})",
       R"({"duration": 1000, "materials": 0, "lights": [], "opaque": [], "blended": [], )" +
           noCamera,
       ""},
      // As many lights as the player lights at once, and more.
      {R"({"duration": 1, "objects": [)" + box + lights(8) + "]}",
       R"({"duration": 1000, "materials": 0, "lights": [)" + eightLightsDump + R"(], "opaque": [)" +
           boxDump + R"(], "blended": [], )" + noCamera,
       ""},
      {R"({"duration": 1, "objects": [)" + box + lights(12) + "]}", "",
       "the scene has 12 lights, and the player lights a scene with at most 8 at once (the first "
       "one too many is objects[9])"},
      // 257 x 257 vertices: the first piece as many whole triangles as 65 536 vertices hold,
      // the second the rest, with the seam's vertices in both.
      {R"({"duration": 1, "objects": [{"type": "mesh", "mesh": {"shape": "plane", "size": [10, 10],
           "segments": 256}}]})",
       R"({"duration": 1000, "materials": 0, "lights": [], "opaque": [)"
       R"({"kind": "mesh", "vertices": 65536, "primitives": 130049, "indexed": true}, )"
       R"({"kind": "mesh", "vertices": 771, "primitives": 1023, "indexed": true}], )"
       R"("blended": [], )" +
           noCamera,
       ""},
  };
  const TempDir dir;
  for (const auto& c : cases) {
    const std::string description = WriteText(dir, "scene.json", c.description);
    const std::string built = dir.path() + "/built.scene";
    std::filesystem::remove(built);
    const ProcessResult build =
        RunProcess({BuiltProgram("demotool"), "scene", "build", description, "-o", built});
    if (!c.failure.empty()) {
      EXPECT_EQ(build.exitStatus, 1) << c.description;
      EXPECT_EQ(build.errors, "demotool scene: " + description + ": " + c.failure + "\n");
      EXPECT_FALSE(std::filesystem::exists(built)) << c.description;
      continue;
    }
    ASSERT_EQ(build.exitStatus, 0) << c.description << build.errors;
    const ProcessResult dump =
        RunProcess({BuiltProgram("demotool"), "scene", "dump", "--json", built});
    EXPECT_EQ(dump.exitStatus, 0) << c.description;
    EXPECT_EQ(dump.output, c.dump + "\n") << c.description;
  }
}

// The record's rotation track, read from its chunks as the player reads it.
RotationTrack PlayerRotation(const ObjectRecordWriter& record) {
  const ObjectHeader& header = record.header();
  ByteReader reader;
  reader.buffer = record.chunks();
  for (auto tag = reader.ReadValue<std::int32_t>(); tag != kRotationKeysChunk;
       tag = reader.ReadValue<std::int32_t>()) {
    // Only geometry comes before the rotation.
    const std::int32_t vertices =
        tag == kVerticesChunk ? header.vertexCount : header.indexedVertexCount;
    reader.position += tag == kIndicesChunk ? 6 * static_cast<std::size_t>(header.triangleCount)
                                            : sizeof(SceneVertex) * vertices;
  }
  RotationTrack track;
  track.ReadKeys(reader, header.rotationKeyCount);
  return track;
}

// A rotation track's keys in a description, each a frame, an angle and an axis.
std::string Keys(std::initializer_list<std::tuple<float, float, const char*>> keys) {
  std::string list;
  for (const auto& [frame, angle, axis] : keys) {
    list += (list.empty() ? "[" : ", ") + std::string("{\"frame\": ") + std::to_string(frame) +
            ", \"angle\": " + std::to_string(angle) + ", \"axis\": [" + axis + "]}";
  }
  return list + "]";
}

// Where the rotation track that a description's rotation becomes in the player takes the x
// axis, frame by frame: right-hand turns, turns of half a turn or more between keys as written,
// and what that costs in keys.
TEST(SceneDescriptionRotations, TurnAsWritten) {
  const struct {
    std::string rotation;
    std::int32_t keys;                               // in the scene file
    std::vector<std::pair<float, D3DXVECTOR3>> xAt;  // frame, where x goes
  } cases[] = {
      {R"({"angle": 90, "axis": [0, 0, 1]})", 1, {{0, {0, 1, 0}}}},
      {R"({"angle": 90, "axis": [1, 0, 0]})", 1, {{0, {1, 0, 0}}}},
      {R"({"angle": 90, "axis": [0, 1, 0]})", 1, {{0, {0, 0, -1}}}},
      // Under half a turn: the keys as they are.
      {Keys({{0, 0, "0, 0, 1"}, {10, 170, "0, 0, 1"}}),
       2,
       {{5, {std::cos(85 * kRadiansPerDegree), std::sin(85 * kRadiansPerDegree), 0}}}},
      // A full turn in thirds; a clockwise three-quarter turn in halves.
      {Keys({{0, 0, "0, 0, 1"}, {100, 360, "0, 0, 1"}}),
       4,
       {{25, {0, 1, 0}}, {50, {-1, 0, 0}}, {75, {0, -1, 0}}, {100, {1, 0, 0}}}},
      {Keys({{0, 0, "0, 0, 1"}, {60, -270, "0, 0, 1"}}),
       3,
       {{20, {0, -1, 0}}, {40, {-1, 0, 0}}, {60, {0, 1, 0}}}},
      // Half a turn, the second key about the opposite axis.
      {Keys({{0, 90, "0, 0, 1"}, {20, 90, "0, 0, -1"}}),
       3,
       {{5, {std::cos(45 * kRadiansPerDegree), std::sin(45 * kRadiansPerDegree), 0}},
        {10, {1, 0, 0}},
        {15, {std::cos(45 * kRadiansPerDegree), -std::sin(45 * kRadiansPerDegree), 0}}}},
      // A key of whole turns turns about the other key's axis: two turns about z.
      {Keys({{0, 0, "1, 0, 0"}, {80, 720, "0, 0, 1"}}),
       6,
       {{10, {0, 1, 0}}, {20, {-1, 0, 0}}, {50, {0, 1, 0}}}},
      // About different axes, 200 degrees apart: along the arc between them as written (the
      // short way would take x to (0.555, 0.555, -0.620) halfway).
      {Keys({{0, 90, "0, 0, 1"}, {20, 200, "1, 0, 0"}}),
       3,
       {{10, {0.4300125f, 0.4300125f, 0.7938378f}}}},
      // The same frame twice is a jump.
      {Keys({{0, 0, "0, 0, 1"}, {0, 270, "0, 0, 1"}}), 2, {{0, {1, 0, 0}}, {1, {0, -1, 0}}}},
  };
  const TempDir dir;
  for (const auto& c : cases) {
    const std::string description = WriteText(dir, "scene.json",
                                              R"({"duration": 10, "objects": [{"type": "mesh",
            "mesh": {"shape": "box", "size": [1, 1, 1]}, "rotation": )" +
                                                  c.rotation + "}]}");
    const SceneFileWriter file = ReadSceneDescription(description);
    ASSERT_EQ(file.objects.size(), 2u);  // the box, and the record that makes it last
    const ObjectRecordWriter& box = file.objects[0];
    ASSERT_EQ(box.header().rotationKeyCount, c.keys) << c.rotation;
    RotationTrack track = PlayerRotation(box);
    for (const auto& [frame, expected] : c.xAt) {
      const D3DXQUATERNION rotation = track.Evaluate(frame);
      D3DXMATRIX matrix;
      D3DXMatrixRotationQuaternion(&matrix, &rotation);
      EXPECT_NEAR(matrix._11, expected.x, 1e-5) << c.rotation << " at " << frame;
      EXPECT_NEAR(matrix._12, expected.y, 1e-5) << c.rotation << " at " << frame;
      EXPECT_NEAR(matrix._13, expected.z, 1e-5) << c.rotation << " at " << frame;
    }
  }
}

}  // namespace
