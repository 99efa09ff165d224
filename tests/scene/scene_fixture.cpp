/*
 * Starts one show from an archive built in memory and gives the scene tests their loading, drawing
 * and read-back helpers. The display and render targets are shared singletons, so SetUpTestSuite
 * has to succeed before SetUp or a helper uses the device. A picture test loads a scene, passes
 * its draw to Frame, and calls Pixels after Frame has ended the scene. The free functions at the
 * end build the vertices and records that go into a SceneFileWriter.
 */
#include "scene_fixture.h"

#include <cstring>

#include "support/player_show.h"
#include "support/test_files.h"
#include "tools/common/archive_writer.h"
#include "tools/script_text/texture_list_text.h"

void SceneTest::SetUpTestSuite() {
  // googletest calls this once for each suite, and the loader and render suites share this class
  // through aliases. The static starts the show on the first call and hands a later suite the same
  // result.
  static const bool ready = [] {
    ArchiveWriter writer(false);
    // The order of the lines gives the texture numbers, so white.bmp and grey.bmp must stay first
    // and second to match kWhiteTexture and kGreyBlendTexture.
    const std::string list = "white.bmp 0 0 0 0\ngrey.bmp 1 2 0 0\nflare.bmp 0 0 0\n";
    writer.Add(StoredFile("textures.script", CompileTextureList(list, "textures.txt")));
    writer.Add(StoredFile("white.bmp", Bmp24(8, 8, [](int, int) { return 0xFFFFFFu; })));
    writer.Add(StoredFile("grey.bmp", Bmp24(8, 8, [](int, int) { return 0x808080u; })));
    writer.Add(StoredFile("flare.bmp", Bmp24(8, 8, [](int, int) { return 0xFFFFFFu; })));
    for (const auto& [name, bytes] : SceneFiles()) writer.Add(StoredFile(name, bytes));
    return StartPlayerShow(writer, kWidth, kHeight);
  }();
  ASSERT_TRUE(ready);
}

void SceneTest::SetUp() {
  ASSERT_NE(Display::Instance().device(), nullptr);
  RenderTargets::Instance().SetAutoClear(0, true);
  RenderTargets::Instance().Select(0, 0);
}

SceneWorld SceneTest::Loaded(const SceneFileWriter& file, float flareSize) {
  ByteReader reader;
  reader.buffer = file.Bytes();
  SceneWorld world(PlayerShowServices());
  world.Load(reader, flareSize);
  return world;
}

std::string SceneTest::LoadFailureText(const std::vector<std::uint8_t>& bytes) {
  ByteReader reader;
  reader.buffer = bytes;
  try {
    SceneWorld world(PlayerShowServices());
    world.Load(reader, 1.0f);
  } catch (const std::exception& failure) {
    return failure.what();
  }
  return {};
}

void SceneTest::BeginFrame() {
  RenderTargets& targets = RenderTargets::Instance();
  IDirect3DDevice8* device = Display::Instance().device();
  targets.ArmClears();
  device->BeginScene();
  targets.Select(0, 0);
  // D3DRECT holds edges, not a size: the bottom edge is 480 - 60 = 420, which leaves the 360 rows
  // from 60 to 419.
  const D3DRECT viewport = {0, static_cast<LONG>(kTop), static_cast<LONG>(kWidth),
                            static_cast<LONG>(kHeight - kTop)};
  device->Clear(1, &viewport, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
}

std::vector<std::uint32_t> SceneTest::Pixels() {
  const RenderTarget& target = RenderTargets::Instance().Slot(0);
  D3DLOCKED_RECT locked;
  EXPECT_EQ(target.colorSurface->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  std::vector<std::uint32_t> pixels(kWidth * kHeight);
  for (UINT y = 0; y < kHeight; ++y) {
    // Rows are copied one by one because Pitch may exceed the 640 * 4 = 2560 bytes of a packed
    // row.
    std::memcpy(&pixels[y * kWidth], static_cast<const char*>(locked.pBits) + y * locked.Pitch,
                kWidth * 4);
  }
  target.colorSurface->UnlockRect();
  return pixels;
}

SceneVertex Vertex(float x, float y, float z, float nx, float ny, float nz) {
  return {x, y, z, nx, ny, nz, 0.5f, 0.5f};
}

std::vector<SceneVertex> SquareFacingMinusY(float cx, float cy, float cz, float h) {
  const SceneVertex a = Vertex(cx - h, cy, cz - h, 0, -1, 0);
  const SceneVertex b = Vertex(cx + h, cy, cz - h, 0, -1, 0);
  const SceneVertex c = Vertex(cx + h, cy, cz + h, 0, -1, 0);
  const SceneVertex d = Vertex(cx - h, cy, cz + h, 0, -1, 0);
  // Both triangles share the diagonal a-c and wind the same way, so culling treats them alike.
  return {a, b, c, a, c, d};
}

ObjectRecordWriter::Timed<VectorKeyRecord> PointKey(float time, float x, float y, float z) {
  return {time, VectorKeyRecord{{x, y, z}, {0, 0, 0}, {0, 0, 0}}};
}

void AddCamera(SceneFileWriter& file, std::vector<ObjectRecordWriter::Timed<VectorKeyRecord>> eye,
               std::vector<ObjectRecordWriter::Timed<VectorKeyRecord>> target) {
  ObjectRecordWriter camera(MakeObjectHeader(kCameraKind, 0));
  camera.PositionKeys(eye);
  file.objects.push_back(camera);
  ObjectRecordWriter aim(MakeObjectHeader(kTargetKind, kCameraTargetSubkind));
  aim.PositionKeys(target);
  file.objects.push_back(aim);
}

// The colour goes into the emissive triple, so it shows without a light, whereas a Diffuse
// material needs one.
MaterialRecord Emissive(float r, float g, float b, std::int32_t texture) {
  return {0, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {r, g, b}, 0, texture};
}

MaterialRecord Diffuse(float r, float g, float b, std::int32_t texture) {
  return {0, {r, g, b}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, 0, texture};
}
