// Builds the show's two scene files from the gem model and shapes of the scene builder: the gem
// turning over a plasma floor under a blended emblem ring, with a camera that circles it, a
// point light, a spot light aimed at the gem and two flares. "gem.scene" lasts 5 s for the
// deformed picture, "hall.scene" 35 s behind the credits.
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "tools/common/file_io.h"
#include "tools/scene_builder/geometry.h"
#include "tools/scene_builder/obj_reader.h"
#include "tools/scene_builder/scene_file_writer.h"

namespace {

using VectorKeys = std::vector<ObjectRecordWriter::Timed<VectorKeyRecord>>;

// The texture list's numbers of the pictures the scenes use.
constexpr std::int32_t kPlasmaTexture = 0;
constexpr std::int32_t kEmblemTexture = 1;
constexpr std::int32_t kSpotLink = 1;

MaterialRecord Material(float r, float g, float b, float power, std::int32_t texture) {
  return {.reserved = 0,
          .diffuse = {r, g, b},
          .ambient = {r * 0.3f, g * 0.3f, b * 0.3f},
          .specular = {1, 1, 1},
          .emissive = {0, 0, 0},
          .power = power,
          .textureNumber = texture};
}

ObjectRecordWriter Placed(std::int32_t kind, std::int32_t subkind, float x, float y, float z) {
  ObjectHeader header = MakeObjectHeader(kind, subkind);
  header.position[0] = x;
  header.position[1] = y;
  header.position[2] = z;
  return ObjectRecordWriter(header);
}

ObjectRecordWriter Mesh(const Geometry& geometry, std::int32_t material) {
  ObjectRecordWriter record = Placed(kMeshKind, 0, 0, 0, 0);
  record.header().materialNumber = material;
  WriteGeometry(record, geometry);
  return record;
}

// The gem turns once around z every 4 seconds (100 frames), a quarter turn between keys, as
// rotations are interpolated the short way round.
ObjectRecordWriter TurningGem(const Geometry& gem, float frames) {
  ObjectRecordWriter record = Mesh(gem, 0);
  std::vector<ObjectRecordWriter::Timed<RotationKeyRecord>> keys;
  for (float time = 0, angle = 0; time <= frames; time += 25, angle += 90) {
    keys.push_back({time, {.angle = angle, .axis = {0, 0, 1}}});
  }
  record.RotationKeys(keys);
  return record;
}

// The camera circles the gem at a slowly changing height, a key every second. Each key's
// tangents carry the path's speed, so that the Bezier segments join smoothly: a control point
// lies a third of the segment's motion from its key, and the player scales tangents by 1.776
// times the segment's length in frames.
ObjectRecordWriter CirclingCamera(float frames) {
  constexpr float kTurnPerFrame = 0.014f;
  constexpr float kTangentScale = 1.0f / (3.0f * 1.776f);
  ObjectRecordWriter record = Placed(kCameraKind, 0, 8, 0, 2);
  VectorKeys keys;
  for (float time = 0; time <= frames; time += 25) {
    const float angle = time * kTurnPerFrame;
    const float speed[3] = {-8 * std::sin(angle) * kTurnPerFrame,
                            8 * std::cos(angle) * kTurnPerFrame,
                            1.05f * std::cos(angle * 0.7f) * kTurnPerFrame};
    VectorKeyRecord key{
        .value = {8 * std::cos(angle), 8 * std::sin(angle), 2.5f + 1.5f * std::sin(angle * 0.7f)},
        .incomingTangent = {},
        .outgoingTangent = {}};
    for (int axis = 0; axis < 3; ++axis) {
      key.outgoingTangent[axis] = speed[axis] * kTangentScale;
      key.incomingTangent[axis] = -speed[axis] * kTangentScale;
    }
    keys.push_back({time, key});
  }
  record.PositionKeys(keys);
  return record;
}

std::vector<std::uint8_t> Scene(const Geometry& gem, float frames) {
  SceneFileWriter scene;
  scene.materials = {Material(0.5f, 0.8f, 1.0f, 40, -1), Material(1, 1, 1, 10, kPlasmaTexture),
                     Material(1, 1, 1, 10, kEmblemTexture)};
  scene.objects.push_back(TurningGem(gem, frames));
  ObjectRecordWriter floor = Mesh(MakePlane(30, 30, 6), 1);
  floor.header().position[2] = -2;
  scene.objects.push_back(std::move(floor));
  ObjectRecordWriter ring = Mesh(MakeTorus(2.2f, 0.25f, 32, 8), 2);
  ring.header().position[2] = 0.5f;
  scene.objects.push_back(std::move(ring));
  scene.objects.push_back(CirclingCamera(frames));
  scene.objects.push_back(Placed(kTargetKind, kCameraTargetSubkind, 0, 0, 0));

  ObjectRecordWriter warm = Placed(kFlareOrPointLightKind, -1, -4, 3, 3);
  warm.header().colour[0] = 1.0f;
  warm.header().colour[1] = 0.6f;
  warm.header().colour[2] = 0.3f;
  scene.objects.push_back(std::move(warm));
  ObjectRecordWriter spot = Placed(kSpotLightKind, 0, 3, -3, 6);
  spot.header().link = kSpotLink;
  scene.objects.push_back(std::move(spot));
  ObjectRecordWriter spotTarget = Placed(kTargetKind, kSpotTargetSubkind, 0, 0, 0);
  spotTarget.header().link = kSpotLink;
  scene.objects.push_back(std::move(spotTarget));

  for (const float side : {-1.0f, 1.0f}) {
    ObjectRecordWriter flare = Placed(kFlareOrPointLightKind, kFlareSubkind, 3 * side, 3 * side, 4);
    flare.header().colour[0] = 1.0f;
    flare.header().colour[1] = 0.9f;
    flare.header().colour[2] = 0.7f;
    scene.objects.push_back(std::move(flare));
  }
  return scene.Bytes();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 || std::string(argv[1]) == "--help") {
    std::fprintf(stderr,
                 "usage: demo-scenes GEM.obj OUTDIR\nWrites the bundled show's scene files.\n");
    return argc == 2 ? 0 : 2;
  }
  try {
    const std::vector<std::uint8_t> model = ReadWholeFile(argv[1]);
    const Geometry gem = ReadObj(
        std::string_view(reinterpret_cast<const char*>(model.data()), model.size()), argv[1]);
    const std::string folder = std::string(argv[2]) + "/";
    WriteFileAtomically(folder + "gem.scene", Scene(gem, 5 * 25));
    WriteFileAtomically(folder + "hall.scene", Scene(gem, 35 * 25));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "demo-scenes: %s\n", error.what());
    return 1;
  }
  return 0;
}
