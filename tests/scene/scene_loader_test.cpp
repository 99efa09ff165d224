// Reading scene files: object kinds, chunks, counts, the duration and what each record becomes.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "scene/light.h"
#include "scene/mesh.h"
#include "scene_fixture.h"

namespace {

using Loader = SceneTest;

// The reference cast throws if the object is not a mesh, and at() throws if the index is too
// large, so a wrong scene fails the test instead of being misread. The result refers into the
// world, which must outlive it.
const Mesh& MeshAt(const SceneWorld& world, std::size_t i) {
  return dynamic_cast<const Mesh&>(*world.opaqueObjects().at(i));
}

// The count is of vertices, not triangles: Triangles(7) gives two triangles and one vertex left
// over. The points lie on one line at x = 0, 1, 2 and so on, which is enough for loading but would
// draw nothing.
std::vector<SceneVertex> Triangles(std::size_t count) {
  std::vector<SceneVertex> vertices;
  for (std::size_t i = 0; i < count; ++i) vertices.push_back(Vertex(i, 0, 0, 0, -3, 0));
  return vertices;
}

TEST_F(Loader, ObjectCountZeroLoadsNothingAndLastsNoTime) {
  const auto world = Loaded(SceneFileWriter{});
  EXPECT_EQ(world.duration(), 0);
  EXPECT_TRUE(world.opaqueObjects().empty());
  EXPECT_TRUE(world.lights().empty());
  EXPECT_FLOAT_EQ(world.frameRate(), 25.0f);
}

TEST_F(Loader, UnsupportedKindsNameTheirRecord) {
  struct Case {
    std::vector<std::pair<std::int32_t, std::int32_t>> types;
    const char* failure;
  };
  // The number in the text is the record's index in the file: in the second case records 0 and 1
  // are accepted and record 2 fails. The last case shows that subkind -1 is accepted for each kind
  // from 0 to 4, with an empty text meaning that the file loaded.
  const Case cases[] = {
      {{{5, 0}}, "Object number 0 has unsupported type [ 5, 0 ]"},
      {{{1, -1}, {4, -1}, {0, 4}}, "Object number 2 has unsupported type [ 0, 4 ]"},
      {{{-1, 0}}, "Object number 0 has unsupported type [ -1, 0 ]"},
      {{{0, -2}}, "Object number 0 has unsupported type [ 0, -2 ]"},
      {{{0, -1}, {1, -1}, {2, -1}, {3, -1}, {4, -1}}, ""},
  };
  for (const auto& c : cases) {
    SceneFileWriter file;
    for (auto [kind, subkind] : c.types) file.objects.emplace_back(MakeObjectHeader(kind, subkind));
    EXPECT_EQ(LoadFailureText(file.Bytes()), c.failure);
  }
}

TEST_F(Loader, DamagedFilesFailWithDamagedData) {
  SceneFileWriter good;
  ObjectRecordWriter mesh(MakeObjectHeader(kMeshKind, 0));
  mesh.Vertices(Triangles(3));
  good.objects.push_back(mesh);
  const auto bytes = good.Bytes();

  std::vector<std::vector<std::uint8_t>> damaged = {
      {},                                        // a file the archive does not have
      {bytes.begin(), bytes.end() - 1},          // truncated vertices
      {bytes.begin(), bytes.begin() + 16 + 40},  // truncated header
  };
  // Counts beyond the bytes left, and negative counts, before anything is sized to them.
  for (std::size_t field : {offsetof(ObjectHeader, vertexCount)}) {
    // The file holds three vertices, so 4 is the smallest count that runs past its end. The first
    // object header starts at byte 16, after the file header, because this file has no materials.
    for (std::int32_t count : {-1, 4, 0x7FFFFFFF}) {
      auto copy = bytes;
      std::memcpy(copy.data() + 16 + field, &count, 4);
      damaged.push_back(copy);
    }
  }
  // The material count is at byte 8. The file has no materials, so a count of 2 claims bytes that
  // belong to the object record.
  for (std::int32_t materials : {-1, 2, 0x7FFFFFFF}) {
    auto copy = bytes;
    std::memcpy(copy.data() + 8, &materials, 4);
    damaged.push_back(copy);
  }
  for (std::size_t i = 0; i < damaged.size(); ++i) {
    EXPECT_EQ(LoadFailureText(damaged[i]), "Damaged data") << i;
  }
  // The untouched bytes must load, otherwise the failures above could come from the base file
  // rather than from the damage.
  EXPECT_EQ(LoadFailureText(bytes), "");
}

TEST_F(Loader, EveryCountOfEveryChunkIsChecked) {
  const struct {
    std::int32_t tag;
    std::size_t field;
  } chunks[] = {{kVerticesChunk, offsetof(ObjectHeader, vertexCount)},
                {kIndicesChunk, offsetof(ObjectHeader, triangleCount)},
                {kIndexedVerticesChunk, offsetof(ObjectHeader, indexedVertexCount)},
                {kPositionKeysChunk, offsetof(ObjectHeader, positionKeyCount)},
                {kRotationKeysChunk, offsetof(ObjectHeader, rotationKeyCount)},
                {kAngleKeysChunk, offsetof(ObjectHeader, angleKeyCount)},
                {kScaleKeysChunk, offsetof(ObjectHeader, scaleKeyCount)}};
  for (const auto& chunk : chunks) {
    // The record ends right after the tag, so even a count of 1 asks for data that is not there.
    // The large counts guard the size calculation: 0x40000000 elements of 32 bytes come to 2^35
    // bytes, which wraps to 0 in 32 bits and would pass a careless check.
    for (std::int32_t count : {-1, 1, 0x40000000, 0x7FFFFFFF, std::int32_t(0x80000000)}) {
      ObjectHeader header = MakeObjectHeader(kMeshKind, 0);
      // Writing through the field's offset lets one loop set whichever count belongs to the chunk.
      std::memcpy(reinterpret_cast<char*>(&header) + chunk.field, &count, 4);
      ObjectRecordWriter record(header);
      record.Tag(chunk.tag);
      SceneFileWriter file;
      file.objects.push_back(record);
      EXPECT_EQ(LoadFailureText(file.Bytes()), "Damaged data") << chunk.tag << " " << count;
    }
  }
}

TEST_F(Loader, WhichChunksMakeAMesh) {
  const auto indexed = Triangles(4);
  const std::vector<std::uint16_t> indices = {0, 1, 2, 1, 2, 3};
  struct Case {
    bool a, indices, c;
    std::size_t meshes;
    bool indexedMesh;
  };
  // Plain vertices win when both kinds are present. Without them a mesh needs indices and indexed
  // vertices together; either one alone loads without failing but makes no object.
  const Case cases[] = {{true, true, true, 1, false},
                        {false, true, true, 1, true},
                        {false, false, true, 0, false},
                        {false, true, false, 0, false}};
  for (const auto& c : cases) {
    ObjectRecordWriter record(MakeObjectHeader(kMeshKind, -1));
    if (c.indices) record.Indices(indices);
    if (c.a) record.Vertices(Triangles(7));
    if (c.c) record.IndexedVertices(indexed);
    SceneFileWriter file;
    file.objects.push_back(record);
    const auto world = Loaded(file);
    ASSERT_EQ(world.opaqueObjects().size(), c.meshes);
    if (c.meshes == 0) continue;
    const Mesh& mesh = MeshAt(world, 0);
    EXPECT_EQ(mesh.indexed(), c.indexedMesh);
    // The differing sizes, 7 plain and 4 indexed vertices, show which chunk the mesh was built
    // from. The primitive count cannot tell them apart, since 7 / 3 and 6 / 3 both give 2.
    EXPECT_EQ(mesh.vertexCount(), c.indexedMesh ? 4u : 7u);
    EXPECT_EQ(mesh.primitiveCount(), 2u);  // 7 vertices: the seventh is never drawn
  }
  // A vertex chunk that is present but has a count of zero is valid and makes no mesh.
  ObjectRecordWriter empty(MakeObjectHeader(kMeshKind, 0));
  empty.Vertices({});
  SceneFileWriter file;
  file.objects.push_back(empty);
  EXPECT_TRUE(Loaded(file).opaqueObjects().empty());
}

TEST_F(Loader, IndexPastTheVerticesIsRejected) {
  ObjectRecordWriter record(MakeObjectHeader(kMeshKind, 0));
  // Four vertices allow the indices 0 to 3, so 4 is the first one out of range; the second half of
  // the test checks that 3 is still accepted.
  record.Indices({0, 1, 4});
  record.IndexedVertices(Triangles(4));
  SceneFileWriter file;
  file.objects.push_back(record);
  EXPECT_EQ(LoadFailureText(file.Bytes()), "Damaged data");
  file.objects[0] = ObjectRecordWriter(MakeObjectHeader(kMeshKind, 0));
  file.objects[0].Indices({0, 1, 3});
  file.objects[0].IndexedVertices(Triangles(4));
  EXPECT_EQ(LoadFailureText(file.Bytes()), "");
}

TEST_F(Loader, SkippedTagsRepeatedChunksAndTheDuration) {
  SceneFileWriter file;
  ObjectRecordWriter light(MakeObjectHeader(kFlareOrPointLightKind, 1));
  light.PositionKeys({PointKey(0, 0, 0, 0), PointKey(500, 0, 0, 0)});
  light.Tag(-8);
  light.Tag(-1000);
  // A later chunk replaces the earlier one: the last key time is 250.
  light.PositionKeys({PointKey(0, 0, 0, 0), PointKey(250, 1, 2, 3)});
  // Angle and scale keys do not count towards the duration.
  light.AngleKeys({{0, {10, {0, 0}}}, {900, {20, {0, 0}}}});
  light.ScaleKeys({PointKey(0, 1, 1, 1), PointKey(800, 1, 1, 1)});
  file.objects.push_back(light);
  ObjectRecordWriter turning(MakeObjectHeader(kTargetKind, 0));
  // This record ends at frame 240, before the light's 250, so taking the duration from the last
  // record instead of the longest would give 9600 ms.
  turning.RotationKeys({{0, {0, {0, 0, 1}}}, {240, {90, {0, 0, 1}}}});
  file.objects.push_back(turning);
  const auto world = Loaded(file);
  ASSERT_EQ(world.lights().size(), 1u);
  EXPECT_EQ(world.duration(), 10000);  // 250 frames at 25 per second

  SceneFileWriter backwards;
  ObjectRecordWriter early(MakeObjectHeader(kCameraKind, 0));
  // Key times that are all negative must not produce a negative duration; it stays at 0.
  early.PositionKeys({PointKey(-50, 0, 0, 0), PointKey(-10, 0, 0, 0)});
  backwards.objects.push_back(early);
  EXPECT_EQ(Loaded(backwards).duration(), 0);

  // Beyond what 32-bit milliseconds hold, the scene lasts as long as it can.
  SceneFileWriter endless;
  ObjectRecordWriter late(MakeObjectHeader(kCameraKind, 0));
  // At 40 ms a frame this time is far beyond the 32-bit range, and converting such a float
  // straight to an integer is undefined in C++, so the limit has to be applied before the
  // conversion.
  late.PositionKeys({PointKey(0, 0, 0, 0), PointKey(1e30f, 0, 0, 0)});
  endless.objects.push_back(late);
  EXPECT_EQ(Loaded(endless).duration(), 0x7FFFFFFF);
}

TEST_F(Loader, KeyChunkWithoutKeysKeepsTheInitialValue) {
  ObjectHeader header = MakeObjectHeader(kCameraKind, 0);
  header.position[0] = 7;
  header.angle = 60;
  ObjectRecordWriter camera(header);
  camera.PositionKeys({});
  camera.AngleKeys({});
  SceneFileWriter file;
  file.objects.push_back(camera);
  auto world = Loaded(file);
  VectorTrack eye = world.eyeTrack();
  // An empty key chunk must not replace the header's value with an empty track. The angle is in
  // degrees in the file and in radians in the track: 60 becomes about 1.047.
  EXPECT_EQ(eye.Evaluate(10).x, 7);
  AngleTrack fov = world.fieldOfViewTrack();
  EXPECT_FLOAT_EQ(fov.Evaluate(10), 60 * 0.017453292f);
}

TEST_F(Loader, CameraTargetsAndLightsInFileOrder) {
  SceneFileWriter file;
  ObjectRecordWriter first(MakeObjectHeader(kCameraKind, -1));
  first.PositionKeys({PointKey(0, 1, 0, 0)});
  file.objects.push_back(first);
  ObjectHeader secondHeader = MakeObjectHeader(kCameraKind, 0);
  secondHeader.position[0] = 2;
  secondHeader.angle = 60;
  // The later camera record replaces the earlier one entirely: the eye is at x = 2 from this
  // header, although the first camera had a key at x = 1.
  file.objects.emplace_back(secondHeader);  // no chunks: the initial values
  ObjectHeader earlyTarget = MakeObjectHeader(kTargetKind, kSpotTargetSubkind);
  earlyTarget.link = 5;
  file.objects.emplace_back(earlyTarget);  // before its spot light: no effect
  ObjectHeader spot = MakeObjectHeader(kSpotLightKind, 0);
  spot.link = 5;
  spot.color[1] = 0.5f;
  file.objects.emplace_back(spot);
  file.objects.emplace_back(MakeObjectHeader(kFlareOrPointLightKind, 2));
  // The subkind decides what this kind becomes: 2 above makes a point light, while 0 makes a
  // flare, which counts among the drawn objects and not among the lights.
  file.objects.emplace_back(MakeObjectHeader(kFlareOrPointLightKind, 0));  // a flare
  auto world = Loaded(file);

  VectorTrack eye = world.eyeTrack();
  EXPECT_EQ(eye.Evaluate(0).x, 2);
  AngleTrack fov = world.fieldOfViewTrack();
  EXPECT_FLOAT_EQ(fov.Evaluate(0), 60 * 0.017453292f);
  // Lights keep their file order, so index 0 is the spot light and index 1 the point light.
  ASSERT_EQ(world.lights().size(), 2u);
  const D3DLIGHT8& spotLight = world.lights()[0]->light();
  EXPECT_EQ(spotLight.Type, D3DLIGHT_SPOT);
  EXPECT_EQ(spotLight.Diffuse.g, 0.5f);
  EXPECT_EQ(spotLight.Specular.a, 0.0f);
  EXPECT_FLOAT_EQ(spotLight.Theta, 0.785398f);
  EXPECT_EQ(world.lights()[1]->light().Type, D3DLIGHT_POINT);
  EXPECT_FLOAT_EQ(world.lights()[1]->light().Range, 1.8446743e19f);
  EXPECT_EQ(world.opaqueObjects().size(), 1u);  // flare.bmp has blend mode 0

  // Without camera records the camera sits at the origin with 45 degrees.
  AngleTrack defaultFov = Loaded(SceneFileWriter{}).fieldOfViewTrack();
  EXPECT_FLOAT_EQ(defaultFov.Evaluate(0), 45 * 0.017453292f);
}

TEST_F(Loader, MaterialsAndTheirTexturesChooseThePass) {
  SceneFileWriter file;
  file.materials = {Diffuse(1, 0, 0, kGreyBlendTexture), Diffuse(0, 1, 0, -1),
                    Diffuse(0, 0, 1, 999)};
  // Number 0 has the blended texture and goes to the blended pass. Number 1 has no texture, 2
  // names a texture the list does not have, 3 is past the three materials and -1 selects none;
  // these four load without failing and are drawn as opaque.
  for (std::int32_t number : {0, 1, 2, 3, -1}) {
    ObjectHeader header = MakeObjectHeader(kMeshKind, 0);
    header.materialNumber = number;
    ObjectRecordWriter mesh(header);
    mesh.Vertices(Triangles(3));
    file.objects.push_back(mesh);
  }
  const auto world = Loaded(file);
  EXPECT_EQ(world.blendedObjects().size(), 1u);
  EXPECT_EQ(world.opaqueObjects().size(), 4u);
}

}  // namespace
