#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "device_fixture.h"
#include "platform/d3dx8.h"

namespace {

// A camera at the origin looking down −z, and a small quad facing it at z = −5 whose four
// corners (±1, ±1, −5) all see the same light when the light sits on the axis, so the pixel at
// the centre shows exactly the lit vertex colour.
constexpr float kCornerDistance = 5.19615242f;  // sqrt(1 + 1 + 25)
constexpr float kCosine = 5.0f / kCornerDistance;

class LightingTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    D3DXMATRIX projection;
    D3DXMatrixPerspectiveFovRH(&projection, 1.5707964f, 64.0f / 48.0f, 1.0f, 100.0f);
    device_->SetTransform(D3DTS_PROJECTION, &projection);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    ClearBackBuffer(0);
  }

  std::uint32_t DrawQuad() const {
    const SceneVertex quad[4] = {{-1, 1, -5, 0, 0, 1, 0, 0},
                                 {1, 1, -5, 0, 0, 1, 1, 0},
                                 {-1, -1, -5, 0, 0, 1, 0, 1},
                                 {1, -1, -5, 0, 0, 1, 1, 1}};
    device_->SetVertexShader(kSceneVertexFormat);
    device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(SceneVertex));
    return Pixel(32, 24);
  }

  static D3DLIGHT8 PointAtEye(D3DCOLORVALUE diffuse) {
    D3DLIGHT8 light;
    light.Type = D3DLIGHT_POINT;
    light.Diffuse = diffuse;
    light.Range = 1000;
    light.Attenuation0 = 1;
    return light;
  }

  static D3DMATERIAL8 Material(D3DCOLORVALUE diffuse, D3DCOLORVALUE ambient = {},
                               D3DCOLORVALUE specular = {}, float power = 0) {
    D3DMATERIAL8 material;
    material.Diffuse = diffuse;
    material.Ambient = ambient;
    material.Specular = specular;
    material.Power = power;
    return material;
  }

  void Use(const D3DLIGHT8& light, const D3DMATERIAL8& material) const {
    device_->SetLight(0, &light);
    device_->LightEnable(0, TRUE);
    device_->SetMaterial(&material);
  }
};

int Byte(float value) { return static_cast<int>(std::lround(std::fmin(value, 1.0f) * 255)); }

void ExpectColor(std::uint32_t pixel, float r, float g, float b) {
  EXPECT_NEAR(Red(pixel), Byte(r), 2) << std::hex << pixel;
  EXPECT_NEAR(Green(pixel), Byte(g), 2) << std::hex << pixel;
  EXPECT_NEAR(Blue(pixel), Byte(b), 2) << std::hex << pixel;
}

TEST_F(LightingTest, GlobalAmbientTimesMaterialAmbient) {
  device_->SetRenderState(D3DRS_AMBIENT, 0x00404040);
  const D3DMATERIAL8 material = Material({0, 0, 0, 1}, {1, 0.5f, 0.25f, 1});
  device_->SetMaterial(&material);
  ExpectColor(DrawQuad(), 0x40 / 255.0f, 0x20 / 255.0f, 0x10 / 255.0f);
}

TEST_F(LightingTest, PointLightWithAttenuationAndRange) {
  D3DLIGHT8 light = PointAtEye({1, 0.5f, 0, 1});
  light.Attenuation0 = 0;
  light.Attenuation1 = 1;  // 1 / d
  Use(light, Material({1, 1, 1, 1}));
  const float lit = kCosine / kCornerDistance;
  ExpectColor(DrawQuad(), lit, lit * 0.5f, 0);

  light.Range = 5.0f;  // the corners lie just beyond it
  device_->SetLight(0, &light);
  ClearBackBuffer(0);
  ExpectColor(DrawQuad(), 0, 0, 0);
}

TEST_F(LightingTest, LightAmbientReachesEveryVertexInRange) {
  D3DLIGHT8 light = PointAtEye({0, 0, 0, 1});
  light.Ambient = {0, 0, 0.5f, 1};
  Use(light, Material({0, 0, 0, 1}, {1, 1, 1, 1}));
  ExpectColor(DrawQuad(), 0, 0, 0.5f);
}

struct SpotCase {
  float theta;
  float phi;
  float falloff;
  float expected;  // spot factor at the corners, whose angle to the axis has cosine kCosine
};

class SpotLight : public LightingTest, public ::testing::WithParamInterface<SpotCase> {};

TEST_P(SpotLight, ConeWithThetaPhiAndFalloff) {
  const SpotCase& c = GetParam();
  D3DLIGHT8 light = PointAtEye({1, 1, 1, 1});
  light.Type = D3DLIGHT_SPOT;
  light.Direction = {0, 0, -1};
  light.Theta = c.theta;
  light.Phi = c.phi;
  light.Falloff = c.falloff;
  Use(light, Material({1, 1, 1, 1}));
  const float lit = kCosine * c.expected;
  ExpectColor(DrawQuad(), lit, lit, lit);
}

const float kCosInner = std::cos(0.3490659f / 2);  // theta 20 degrees
const float kCosOuter = std::cos(1.0471976f / 2);  // phi 60 degrees
const float kPenumbra = (kCosine - kCosOuter) / (kCosInner - kCosOuter);

INSTANTIATE_TEST_SUITE_P(
    Cones, SpotLight,
    ::testing::Values(SpotCase{1.0471976f, 1.0471976f, 1, 1},  // inside the inner cone
                      SpotCase{0.3490659f, 0.3490659f, 1, 0},  // outside the outer cone
                      SpotCase{0.785398f, 0.785398f, 1, 1},    // the scene's spot, 45 degrees
                      SpotCase{0.3490659f, 1.0471976f, 1, kPenumbra},
                      SpotCase{0.3490659f, 1.0471976f, 2, kPenumbra* kPenumbra}));

TEST_F(LightingTest, SpecularWithALocalViewerOnlyWhenEnabled) {
  D3DLIGHT8 light = PointAtEye({0, 0, 0, 1});
  light.Specular = {1, 1, 1, 1};
  Use(light, Material({0, 0, 0, 1}, {}, {1, 0.5f, 1, 1}, 10));
  ExpectColor(DrawQuad(), 0, 0, 0);

  device_->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
  ClearBackBuffer(0);
  // The viewer and the light both sit at the origin, so the halfway vector is the light's.
  const float highlight = std::pow(kCosine, 10.0f);
  ExpectColor(DrawQuad(), highlight, highlight * 0.5f, highlight);
}

TEST_F(LightingTest, EmissiveAddsWithoutLight) {
  D3DMATERIAL8 material = Material({1, 1, 1, 1});
  material.Emissive = {0.25f, 0, 0.5f, 0};
  device_->SetMaterial(&material);
  ExpectColor(DrawQuad(), 0.25f, 0, 0.5f);
}

}  // namespace
