// What demotool scene dump reports of a scene file, read on a device that draws nothing.
#include "tools/scene_builder/scene_summary.h"

#include <gtest/gtest.h>

#include "scene_fixture.h"

namespace {

// With the show's textures loaded, as in the player: the summary still does not consult them, so
// a mesh whose material names a blending texture stays in the opaque pass.
using SceneSummaryTest = SceneTest;

TEST_F(SceneSummaryTest, ListsLightsObjectsAndCameraKeys) {
  SceneFileWriter file;
  file.materials = {Diffuse(1, 1, 1, kGreyBlendTexture)};
  AddCamera(file, {PointKey(0, 0, -10, 0), PointKey(50, 0, -10, 0)}, {PointKey(0, 0, 0, 0)});
  ObjectHeader spot = MakeObjectHeader(kSpotLightKind, 0);
  spot.link = 3;
  file.objects.emplace_back(spot);
  file.objects.emplace_back(MakeObjectHeader(kFlareOrPointLightKind, 1));
  ObjectRecordWriter indexed(MakeObjectHeader(kMeshKind, 0));
  indexed.header().materialNumber = 0;
  indexed.Indices({0, 1, 2, 2, 1, 3});
  indexed.IndexedVertices(SquareFacingMinusY(0, 0, 0, 1));
  file.objects.push_back(indexed);
  file.objects.emplace_back(MakeObjectHeader(kFlareOrPointLightKind, kFlareSubkind));

  const SceneSummary summary = SummariseScene(file.Bytes());
  EXPECT_EQ(SceneSummaryJson(summary),
            "{\"duration\": 2000, \"materials\": 1, \"lights\": [{\"kind\": \"spot\", \"link\": "
            "3}, {\"kind\": \"point\", \"link\": 0}], \"opaque\": [{\"kind\": \"mesh\", "
            "\"vertices\": 6, \"primitives\": 2, \"indexed\": true}, {\"kind\": \"flare\", "
            "\"vertices\": 4, \"primitives\": 2, \"indexed\": false}], \"blended\": [], "
            "\"camera\": {\"eyeKeys\": 2, \"targetKeys\": 1, \"fovKeys\": 1}}\n");
  EXPECT_NE(SceneSummaryText(summary).find("spot, link 3"), std::string::npos);
}

TEST_F(SceneSummaryTest, FailedLoadThrowsItsText) {
  SceneFileWriter file;
  file.objects.emplace_back(MakeObjectHeader(7, 0));
  try {
    SummariseScene(file.Bytes());
    FAIL();
  } catch (const std::exception& failure) {
    EXPECT_STREQ(failure.what(), "Object number 0 has unsupported type [ 7, 0 ]");
  }
}

}  // namespace
