/*
 * Draws a white quad at a given distance in front of the camera under red table fog and compares
 * the centre pixel with the expected blend. One parameterised test does the drawing; the table at
 * the end supplies mode, distance and expected share.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "device_fixture.h"
#include "platform/d3dx8.h"

namespace {

// Render states are DWORDs, so a float setting must travel as its bit pattern; an ordinary
// conversion would turn -0.01f into 0.
DWORD Bits(float value) {
  DWORD bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

struct FogCase {
  D3DFOGMODE mode;
  float distance;
  float visible;  // expected share of the object's colour; the rest is fog colour
};

// Fog as the scene sets it: start, end and density negated, measured on the signed eye depth.
class Fog : public DeviceTest, public ::testing::WithParamInterface<FogCase> {};

TEST_P(Fog, QuadAtDistance) {
  const FogCase& c = GetParam();
  D3DXMATRIX projection;
  D3DXMatrixPerspectiveFovRH(&projection, 0.7853982f, 64.0f / 48.0f, 1.0f, 1000.0f);
  device_->SetTransform(D3DTS_PROJECTION, &projection);
  device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device_->SetRenderState(D3DRS_FOGENABLE, TRUE);
  device_->SetRenderState(D3DRS_FOGCOLOR, 0x00FF0000);
  device_->SetRenderState(D3DRS_FOGVERTEXMODE, D3DFOG_NONE);
  device_->SetRenderState(D3DRS_FOGTABLEMODE, c.mode);
  const float fogEnd = 100.0f;
  // Depths ahead of a right-handed camera are negative, so start becomes -90 and end -100. At 95
  // the linear factor is (-100 + 95) / (-100 + 90) = 0.5.
  device_->SetRenderState(D3DRS_FOGSTART, Bits(-(90 * 0.01f * fogEnd)));
  device_->SetRenderState(D3DRS_FOGEND, Bits(-fogEnd));
  device_->SetRenderState(D3DRS_FOGDENSITY, Bits(-0.01f));
  ClearBackBuffer(0);

  // A white quad (no diffuse colour: white) across the whole view.
  const float z = -c.distance;
  // The view reaches about 0.41 of the distance up and 0.55 sideways, so this half-size fills it
  // at any depth.
  const float half = c.distance;
  const SceneVertex quad[4] = {{-half, half, z, 0, 0, 1, 0, 0},
                               {half, half, z, 0, 0, 1, 0, 0},
                               {-half, -half, z, 0, 0, 1, 0, 0},
                               {half, -half, z, 0, 0, 1, 0, 0}};
  device_->SetVertexShader(kSceneVertexFormat);
  device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(SceneVertex));
  const std::uint32_t pixel = Pixel(32, 24);
  const int visible = static_cast<int>(std::lround(c.visible * 255));
  EXPECT_EQ(255, Red(pixel)) << "white blended with red stays red";
  EXPECT_NEAR(visible, Green(pixel), 2) << "at distance " << c.distance;
  EXPECT_NEAR(visible, Blue(pixel), 2) << "at distance " << c.distance;
}

// Linear factors are clamped: distance 50 gives 5, so 1; 200 gives -10, so 0. In the exponential
// modes the two minus signs cancel: at 50 the product is 0.5, hence exp(-0.5), or exp(-0.25) once
// squared.
INSTANTIATE_TEST_SUITE_P(
    Modes, Fog,
    ::testing::Values(FogCase{D3DFOG_LINEAR, 50, 1}, FogCase{D3DFOG_LINEAR, 90, 1},
                      FogCase{D3DFOG_LINEAR, 95, 0.5f}, FogCase{D3DFOG_LINEAR, 100, 0},
                      FogCase{D3DFOG_LINEAR, 200, 0}, FogCase{D3DFOG_EXP, 50, std::exp(-0.5f)},
                      FogCase{D3DFOG_EXP, 200, std::exp(-2.0f)},
                      FogCase{D3DFOG_EXP2, 50, std::exp(-0.25f)},
                      FogCase{D3DFOG_EXP2, 150, std::exp(-2.25f)}));

}  // namespace
