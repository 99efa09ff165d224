// Pictures of scenes drawn by the Scene effect: projection, lighting, fog, wireframe, the
// blended pass, flares and two scenes in one frame.
#include <gtest/gtest.h>

#include <memory>

#include "scene/scene.h"
#include "scene_fixture.h"
#include "script/effect_registry.h"

namespace {

std::uint32_t Red(std::uint32_t rgb) { return (rgb >> 16) & 0xFF; }
std::uint32_t Green(std::uint32_t rgb) { return (rgb >> 8) & 0xFF; }
std::uint32_t Blue(std::uint32_t rgb) { return rgb & 0xFF; }

// Keeps a scene going for 100 frames (4 s) without moving anything.
void LastFourSeconds(SceneFileWriter& file) {
  ObjectRecordWriter timer(MakeObjectHeader(kTargetKind, 0));
  timer.PositionKeys({PointKey(0, 0, 0, 0), PointKey(100, 0, 0, 0)});
  file.objects.push_back(timer);
}

ObjectRecordWriter Square(float cx, float cy, float cz, float h, std::int32_t material) {
  ObjectHeader header = MakeObjectHeader(kMeshKind, 0);
  header.materialNumber = material;
  ObjectRecordWriter mesh(header);
  mesh.Vertices(SquareFacingMinusY(cx, cy, cz, h));
  return mesh;
}

// Two white textured squares at x = -2 and x = 2, a point light in front of the right one, and
// a camera that moves from looking at the origin to looking at the right square at frame 25.
std::vector<std::uint8_t> LitSquares() {
  SceneFileWriter file;
  file.materials = {Diffuse(1, 1, 1, kWhiteTexture)};
  AddCamera(file, {PointKey(0, 0, -10, 0), PointKey(25, 2, -10, 0), PointKey(50, 2, -10, 0)},
            {PointKey(0, 0, 0, 0), PointKey(25, 2, 0, 0), PointKey(50, 2, 0, 0)});
  ObjectHeader light = MakeObjectHeader(kFlareOrPointLightKind, 1);
  light.position[0] = 2;
  light.position[1] = -1;
  file.objects.emplace_back(light);
  file.objects.push_back(Square(-2, 0, 0, 1, 0));
  file.objects.push_back(Square(2, 0, 0, 1, 0));
  return file.Bytes();
}

// Red emissive squares at distances 800 (left) and 950 (right) from a camera at the origin.
std::vector<std::uint8_t> FoggedSquares() {
  SceneFileWriter file;
  file.materials = {Emissive(1, 0, 0)};
  AddCamera(file, {PointKey(0, 0, 0, 0)}, {PointKey(0, 0, 1, 0)});
  file.objects.push_back(Square(-150, 800, 0, 60, 0));
  file.objects.push_back(Square(150, 950, 0, 60, 0));
  LastFourSeconds(file);
  return file.Bytes();
}

// A blended grey square (blend mode 2) listed before the red square behind it.
std::vector<std::uint8_t> GlassOverRed() {
  SceneFileWriter file;
  file.materials = {Emissive(1, 1, 1, kGreyBlendTexture), Emissive(1, 0, 0)};
  AddCamera(file, {PointKey(0, 0, -10, 0)}, {PointKey(0, 0, 0, 0)});
  file.objects.push_back(Square(0, 0, 0, 1, 0));
  file.objects.push_back(Square(0, 2, 0, 3, 1));
  LastFourSeconds(file);
  return file.Bytes();
}

// A red flare at the origin, seen from a point 10 away, lit by a light at the eye.
std::vector<std::uint8_t> FlareSeenFrom(float x, float y, float z) {
  SceneFileWriter file;
  AddCamera(file, {PointKey(0, x, y, z)}, {PointKey(0, 0, 0, 0)});
  ObjectHeader light = MakeObjectHeader(kFlareOrPointLightKind, -1);
  light.position[0] = x;
  light.position[1] = y;
  light.position[2] = z;
  file.objects.emplace_back(light);
  ObjectHeader flare = MakeObjectHeader(kFlareOrPointLightKind, kFlareSubkind);
  flare.color[1] = flare.color[2] = 0;
  file.objects.emplace_back(flare);
  LastFourSeconds(file);
  return file.Bytes();
}

// One emissive square at x = cx in front of a camera at (0, -10, 0).
std::vector<std::uint8_t> OneSquare(float cx, float r, float g, float b) {
  SceneFileWriter file;
  file.materials = {Emissive(r, g, b)};
  AddCamera(file, {PointKey(0, 0, -10, 0)}, {PointKey(0, 0, 0, 0)});
  file.objects.push_back(Square(cx, 0, 0, 1, 0));
  LastFourSeconds(file);
  return file.Bytes();
}

std::unique_ptr<Effect> MakeScene(const std::string& file, float fogEnd = 0, float flareSize = 1) {
  return EffectRegistry::Instance().Create("Scene",
                                           {Param::FromText(file), Param::FromReal(fogEnd),
                                            Param::FromReal(flareSize), Param::FromReal(0)},
                                           0, PlayerShowServices());
}

}  // namespace

const std::map<std::string, std::vector<std::uint8_t>>& SceneTest::SceneFiles() {
  static const std::map<std::string, std::vector<std::uint8_t>> files = {
      {"lit.scene", LitSquares()},
      {"fog.scene", FoggedSquares()},
      {"glass.scene", GlassOverRed()},
      {"flare.scene", FlareSeenFrom(-10, 0, 0)},       // from the side
      {"flare_above.scene", FlareSeenFrom(0, 0, 10)},  // straight down
      {"left.scene", OneSquare(-3, 0, 1, 0)},
      {"right.scene", OneSquare(3, 0, 0, 1)},
      {"empty.scene", SceneFileWriter{}.Bytes()},
  };
  return files;
}

namespace {

using SceneRender = SceneTest;

// Where a point at x, at distance 10 in front of a camera with 45 degrees and 16:9, is drawn.
UINT ColumnAt(float x) { return static_cast<UINT>(320 + 320 * x / (10 * 0.41421356f * 16 / 9)); }

TEST_F(SceneRender, AnimatedCameraSeesWhereTheProjectionPutsIt) {
  auto scene = MakeScene("lit.scene");
  ASSERT_NE(scene, nullptr);
  // Frame 0: the camera looks at the origin, the squares left and right of the middle.
  Frame([&] { EXPECT_TRUE(scene->Render(0)); });
  auto pixels = Pixels();
  const std::uint32_t left = Rgb(pixels, ColumnAt(-2), 240);
  const std::uint32_t right = Rgb(pixels, ColumnAt(2), 240);
  EXPECT_EQ(Rgb(pixels, 320, 240), 0u);
  EXPECT_EQ(Rgb(pixels, ColumnAt(2) + 50, 240), 0u);  // past the right square's edge at 1.0
  // Lit from the right, where the light is: grey, brighter on the right.
  EXPECT_GT(Red(right), Red(left) + 40) << std::hex << left << " " << right;
  EXPECT_GT(Red(left), 0u);
  EXPECT_EQ(Red(right), Blue(right));

  // Frame 25 (1000 ms): the camera has moved to face the right square.
  Frame([&] { EXPECT_TRUE(scene->Render(1000)); });
  pixels = Pixels();
  EXPECT_GT(Red(Rgb(pixels, 320, 240)), Red(left) + 40);
  EXPECT_EQ(Rgb(pixels, ColumnAt(1.5f) + 3, 240), 0u);  // between the squares
  EXPECT_NE(Rgb(pixels, ColumnAt(-4), 240), 0u);        // the left square, now on the left

  // The duration is 50 frames: 2000 ms ends the effect without drawing.
  Frame([&] { EXPECT_FALSE(scene->Render(2000)); });
  EXPECT_EQ(Rgb(Pixels(), 320, 240), 0u);
}

TEST_F(SceneRender, FogEnd1000HalfFogsAtDistance950) {
  auto scene = MakeScene("fog.scene", 1000);
  scene->SetParam(2, 0xFFFFFF);  // white fog
  Frame([&] { scene->Render(0); });
  const auto pixels = Pixels();
  // Projected centres: x = ±150 at 800 and 950 with 45 degrees and 16:9.
  const std::uint32_t near = Rgb(pixels, 320 - 82, 240);
  const std::uint32_t far = Rgb(pixels, 320 + 69, 240);
  EXPECT_EQ(near, 0xFF0000u);
  EXPECT_EQ(Red(far), 0xFFu);
  EXPECT_NEAR(Green(far), 128, 16) << std::hex << far;
  EXPECT_NEAR(Blue(far), 128, 16);

  // Without fog both are plain red.
  auto clear = MakeScene("fog.scene", 0);
  Frame([&] { clear->Render(0); });
  EXPECT_EQ(Rgb(Pixels(), 320 + 69, 240), 0xFF0000u);
}

TEST_F(SceneRender, WireframeDrawsBlueEdgesOnly) {
  auto scene = MakeScene("lit.scene");
  scene->SetParam(0, 2);
  Frame([&] { scene->Render(0); });
  const auto pixels = Pixels();
  std::size_t blue = 0;
  for (std::uint32_t pixel : pixels) {
    const std::uint32_t rgb = pixel & 0xFFFFFF;
    if (rgb == 0) continue;
    EXPECT_EQ(rgb & 0xFFFF00, 0u) << std::hex << rgb;
    ++blue;
  }
  EXPECT_GT(blue, 100u);
  EXPECT_EQ(Rgb(pixels, ColumnAt(2) - 20, 240 - 20), 0u);  // inside the square: not filled
  scene->SetParam(0, 0);
  Frame([&] { scene->Render(0); });
  EXPECT_NE(Rgb(Pixels(), ColumnAt(2) - 20, 240 - 20), 0u);
}

TEST_F(SceneRender, BlendedTextureIsDrawnOverTheOpaqueObjects) {
  auto scene = MakeScene("glass.scene");
  const auto& world = dynamic_cast<const Scene&>(*scene).world();
  EXPECT_EQ(world.blendedObjects().size(), 1u);
  EXPECT_EQ(world.opaqueObjects().size(), 1u);
  Frame([&] { scene->Render(0); });
  const auto pixels = Pixels();
  // Grey 0.5 blended by source colour over red: 0.5 × 0.5 + 1 × 0.5 red, 0.25 green and blue.
  const std::uint32_t middle = Rgb(pixels, 320, 240);
  EXPECT_NEAR(Red(middle), 191, 12) << std::hex << middle;
  EXPECT_NEAR(Green(middle), 64, 12);
  EXPECT_NEAR(Blue(middle), 64, 12);
  EXPECT_EQ(Rgb(pixels, 320 + 80, 240), 0xFF0000u);  // only the red square there
}

// Also when the camera looks straight down, where its up cannot be +z.
TEST_F(SceneRender, FlareFacesTheCamera) {
  for (const char* name : {"flare.scene", "flare_above.scene"}) {
    auto scene = MakeScene(name, 0, 2);
    Frame([&] { scene->Render(0); });
    const auto pixels = Pixels();
    const std::uint32_t middle = Rgb(pixels, 320, 240);
    EXPECT_GT(Red(middle), 100u) << name << std::hex << middle;
    EXPECT_EQ(Green(middle), 0u) << name;
    // Half-size 2 at distance 10: half the picture's height is 4.14, so the flare covers about
    // 2 / 4.14 of it above and below the middle, and as much to the sides.
    for (const int off : {-80, 80}) {
      EXPECT_NE(Rgb(pixels, 320, 240 + off), 0u) << name;
      EXPECT_NE(Rgb(pixels, 320 + off, 240), 0u) << name;
    }
    EXPECT_EQ(Rgb(pixels, 320, 240 - 100), 0u) << name;
    EXPECT_EQ(Rgb(pixels, 320 - 100, 240), 0u) << name;
  }
}

TEST_F(SceneRender, TwoScenesInTwoLayersDrawInTheSameFrame) {
  auto left = MakeScene("left.scene");
  auto right = MakeScene("right.scene");
  Frame([&] {
    EXPECT_TRUE(right->Render(0));
    EXPECT_TRUE(left->Render(0));
  });
  const auto pixels = Pixels();
  EXPECT_EQ(Rgb(pixels, ColumnAt(-3), 240), 0x00FF00u);
  EXPECT_EQ(Rgb(pixels, ColumnAt(3), 240), 0x0000FFu);
}

TEST_F(SceneRender, NormalsOfAnyLengthLightAlike) {
  // Two squares lit head-on by a dim light at the eye: the right one's normals are three times
  // as long in the file.
  SceneFileWriter file;
  file.materials = {Diffuse(1, 1, 1)};
  AddCamera(file, {PointKey(0, 0, -10, 0)}, {PointKey(0, 0, 0, 0)});
  ObjectHeader light = MakeObjectHeader(kFlareOrPointLightKind, 1);
  light.position[1] = -10;
  light.color[0] = light.color[1] = light.color[2] = 0.3f;
  file.objects.emplace_back(light);
  file.objects.push_back(Square(-2, 0, 0, 1, 0));
  auto longNormals = SquareFacingMinusY(2, 0, 0, 1);
  for (SceneVertex& v : longNormals) v.ny *= 3;
  ObjectHeader header = MakeObjectHeader(kMeshKind, 0);
  header.materialNumber = 0;
  file.objects.emplace_back(header);
  file.objects.back().Vertices(longNormals);
  LastFourSeconds(file);
  SceneWorld world = Loaded(file);
  Frame([&] { world.Render(0, 0); });
  const auto pixels = Pixels();
  const std::uint32_t left = Rgb(pixels, ColumnAt(-2), 240);
  EXPECT_NEAR(Red(left), 77, 8) << std::hex << left;
  EXPECT_EQ(Rgb(pixels, ColumnAt(2), 240), left);
}

TEST_F(SceneRender, SpotLightAimsFromItsPositionAtItsTarget) {
  // Squares at x = -2 and 2; a spot light in front of the middle aims at the right one.
  SceneFileWriter file;
  file.materials = {Diffuse(1, 1, 1)};
  AddCamera(file, {PointKey(0, 0, -10, 0)}, {PointKey(0, 0, 0, 0)});
  ObjectHeader spot = MakeObjectHeader(kSpotLightKind, 0);
  spot.position[1] = -4;
  spot.link = 9;
  file.objects.emplace_back(spot);
  ObjectHeader aim = MakeObjectHeader(kTargetKind, kSpotTargetSubkind);
  aim.link = 9;
  file.objects.emplace_back(aim);
  file.objects.back().PositionKeys({PointKey(0, 2, 0, 0)});
  file.objects.push_back(Square(-2, 0, 0, 1, 0));
  file.objects.push_back(Square(2, 0, 0, 1, 0));
  LastFourSeconds(file);
  SceneWorld world = Loaded(file);
  Frame([&] { world.Render(0, 0); });
  const auto pixels = Pixels();
  EXPECT_GT(Red(Rgb(pixels, ColumnAt(2), 240)), 100u);
  EXPECT_EQ(Rgb(pixels, ColumnAt(-2), 240), 0u);
}

TEST_F(SceneRender, EmptyOrMissingScenes) {
  auto empty = MakeScene("empty.scene");
  Frame([&] { EXPECT_FALSE(empty->Render(0)); });
  for (const char* name : {"missing.scene", ""}) {
    try {
      MakeScene(name);
      ADD_FAILURE() << name;
    } catch (const std::exception& failure) {
      EXPECT_STREQ(failure.what(), "Damaged data");
    }
  }
}

}  // namespace
