#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "scene/scene_world.h"
#include "stage/display.h"
#include "stage/render_targets.h"
#include "support/player_show.h"
#include "tools/scene_builder/scene_file_writer.h"

// The textures of the show's archive: "white.bmp" index 0 opaque, "grey.bmp" index 1 with blend
// mode 2, "flare.bmp" opaque white.
inline constexpr std::int32_t kWhiteTexture = 0;
inline constexpr std::int32_t kGreyBlendTexture = 1;

// Every test runs on one 640 × 480 display whose back buffer's viewport is (0, 60) 640 × 360
// (16:9), with the show's archive in the working directory. Scene files the tests load through
// the Scene effect are put into that archive before it is first opened (SceneFiles).
class SceneTest : public ::testing::Test {
 public:
  static constexpr UINT kWidth = 640;
  static constexpr UINT kHeight = 480;
  static constexpr UINT kTop = 60;

 protected:
  static void SetUpTestSuite();
  void SetUp() override;

  // The scene files in the archive, by name.
  static const std::map<std::string, std::vector<std::uint8_t>>& SceneFiles();

  static SceneWorld Loaded(const SceneFileWriter& file, float flareSize = 1.0f);
  // The load's failure text, or empty when it loaded.
  static std::string LoadFailureText(const std::vector<std::uint8_t>& bytes);
  // Clears the back buffer's viewport to black and arms the clears, then runs the draw between
  // BeginScene and EndScene.
  template <typename Draw>
  static void Frame(Draw draw) {
    BeginFrame();
    draw();
    Display::Instance().device()->EndScene();
  }
  static std::vector<std::uint32_t> Pixels();
  static std::uint32_t Rgb(const std::vector<std::uint32_t>& pixels, UINT x, UINT y) {
    return pixels[y * kWidth + x] & 0xFFFFFF;
  }

 private:
  static void BeginFrame();
};

// Building blocks of test scenes.
SceneVertex Vertex(float x, float y, float z, float nx, float ny, float nz);
// A square of two triangles in the plane y = cy facing -y (towards a camera on the -y side),
// centred on (cx, cy, cz), half-size h.
std::vector<SceneVertex> SquareFacingMinusY(float cx, float cy, float cz, float h);
ObjectRecordWriter::Timed<VectorKeyRecord> PointKey(float time, float x, float y, float z);
// A camera record with these eye keys and a target record with these target keys.
void AddCamera(SceneFileWriter& file, std::vector<ObjectRecordWriter::Timed<VectorKeyRecord>> eye,
               std::vector<ObjectRecordWriter::Timed<VectorKeyRecord>> target);
MaterialRecord Emissive(float r, float g, float b, std::int32_t texture = -1);
MaterialRecord Diffuse(float r, float g, float b, std::int32_t texture = -1);
