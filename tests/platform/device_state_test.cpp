/*
 * Draws small shapes under chosen render states and checks single pixels read back from the
 * target. The fixture clears to black, and its helpers draw textured or transformed shapes,
 * setting nothing but the vertex format. State persists between draws, so the order of calls
 * within a test matters. Lighting and the depth test are on by default; tests about other states
 * turn them off with Unlit. Untouched pixels read 0xFF000000 rather than 0, because the back
 * buffer's format stores no alpha.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "device_fixture.h"

namespace {

constexpr D3DCOLOR kRed = 0xFFFF0000;
constexpr D3DCOLOR kGreen = 0xFF00FF00;

class DeviceStateTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    ClearBackBuffer(0);
  }

  // Leaves vertex colours as they are and lets the drawing order alone decide what is seen.
  void Unlit() const {
    device_->SetRenderState(D3DRS_LIGHTING, FALSE);
    device_->SetRenderState(D3DRS_ZENABLE, FALSE);
  }

  Ref<IDirect3DTexture8> SolidTexture(UINT width, UINT height, D3DCOLOR color) const {
    Ref<IDirect3DTexture8> texture;
    EXPECT_EQ(D3D_OK, device_->CreateTexture(width, height, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                             texture.Receive()));
    D3DLOCKED_RECT locked;
    EXPECT_EQ(D3D_OK, texture->LockRect(0, &locked, nullptr, 0));
    for (UINT y = 0; y < height; ++y) {
      // Pitch counts bytes, hence the addition on a BYTE pointer before the cast to whole texels.
      // Padding after the last texel of a row is left alone.
      auto* row =
          reinterpret_cast<std::uint32_t*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch);
      for (UINT x = 0; x < width; ++x) row[x] = color;
    }
    texture->UnlockRect(0);
    return texture;
  }

  // u1 and v1 are the texture coordinates at the right and bottom edges: 1 shows the whole
  // texture, 0.75 its first three quarters. Without a bound texture the diffuse colour alone is
  // drawn.
  void DrawTexturedRect(float x0, float y0, float x1, float y1, D3DCOLOR diffuse, float u1 = 1,
                        float v1 = 1) const {
    const TexturedVertex strip[4] = {{x0, y0, 0.5f, 1, diffuse, 0, 0},
                                     {x1, y0, 0.5f, 1, diffuse, u1, 0},
                                     {x0, y1, 0.5f, 1, diffuse, 0, v1},
                                     {x1, y1, 0.5f, 1, diffuse, u1, v1}};
    device_->SetVertexShader(kTexturedVertexFormat);
    device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, strip, sizeof(TexturedVertex));
  }

  // A triangle in device coordinates (identity transforms), clockwise or not on the screen.
  void DrawTransformedTriangle(bool clockwise, float z, D3DCOLOR color) const {
    struct Vertex {
      float x, y, z;
      D3DCOLOR color;
    };
    // Device y runs up, the screen's y down: (-1, 1) is the top left.
    Vertex triangle[3] = {
        {-0.8f, 0.8f, z, color}, {0.8f, 0.8f, z, color}, {-0.8f, -0.8f, z, color}};
    // Swapping two corners reverses the winding but covers the same area. On the 64 × 48 buffer it
    // spans (6.4, 4.8) to (57.6, 43.2), so (10, 10) lies inside.
    if (!clockwise) std::swap(triangle[1], triangle[2]);
    device_->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE);
    device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(Vertex));
  }
};

// Alpha is left out of the comparison; the tolerance allows for rounding in the colour arithmetic.
bool Near(std::uint32_t pixel, int r, int g, int b, int tolerance = 2) {
  return std::abs(Red(pixel) - r) <= tolerance && std::abs(Green(pixel) - g) <= tolerance &&
         std::abs(Blue(pixel) - b) <= tolerance;
}

TEST_F(DeviceStateTest, StageZeroModulatesColorAndTakesTheTexturesAlpha) {
  Unlit();
  auto texture = SolidTexture(2, 2, 0x80FF8040);
  device_->SetTexture(0, texture.get());
  device_->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
  device_->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);
  // The diffuse alpha (0x40) plays no part: a reference of 0x80 passes, one of 0x81 does not.
  device_->SetRenderState(D3DRS_ALPHAREF, 0x80);
  DrawTexturedRect(0, 0, 32, 48, 0x40808080);
  device_->SetRenderState(D3DRS_ALPHAREF, 0x81);
  DrawTexturedRect(32, 0, 64, 48, 0x40808080);
  // Texture times diffuse: 0xFF, 0x80 and 0x40, multiplied by 0x80 / 255, give 0x80, 0x40 and
  // 0x20. The right half failed the alpha test and stays as cleared.
  EXPECT_TRUE(Near(Pixel(10, 10), 0x80, 0x40, 0x20)) << std::hex << Pixel(10, 10);
  EXPECT_EQ(0xFF000000u, Pixel(50, 10));
}

TEST_F(DeviceStateTest, WithoutTextureColorAndAlphaAreTheDiffuse) {
  Unlit();
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  // No texture is bound, so alpha 0x80 now comes from the diffuse: 255 × 128 / 255 over black
  // gives 0x80.
  DrawTexturedRect(0, 0, 64, 48, 0x80FFFFFF);
  EXPECT_TRUE(Near(Pixel(10, 10), 0x80, 0x80, 0x80)) << std::hex << Pixel(10, 10);
}

TEST_F(DeviceStateTest, BlendFactorsOfTheShow) {
  Unlit();
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  ClearBackBuffer(0xFF402000);
  device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCCOLOR);
  device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCCOLOR);
  // In red: 128 × 128 / 255 = 64 from the source plus 64 × 127 / 255 = 32 from the target, 0x60
  // together.
  DrawRect(0, 0, 64, 48, 0xFF808080);
  // 0x80 × 0x80/255 + dest × (1 − 0x80/255)
  EXPECT_TRUE(Near(Pixel(5, 5), 0x40 + 0x20, 0x40 + 0x10, 0x40)) << std::hex << Pixel(5, 5);
}

TEST_F(DeviceStateTest, DepthTestAndDepthWrites) {
  device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  DrawTransformedTriangle(true, 0.2f, kRed);
  DrawTransformedTriangle(true, 0.8f, kGreen);
  EXPECT_EQ(kRed, Pixel(10, 10)) << "the farther triangle is hidden";

  // The clear also puts depth back to 1; otherwise the 0.2 left by the first part would still hide
  // the green triangle.
  ClearBackBuffer(0);
  device_->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  DrawTransformedTriangle(true, 0.2f, kRed);
  device_->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  // The red triangle was drawn without storing its 0.2, so green at 0.8 is compared with the
  // cleared 1 and passes.
  DrawTransformedTriangle(true, 0.8f, kGreen);
  EXPECT_EQ(kGreen, Pixel(10, 10)) << "the nearer triangle left no depth";

  ClearBackBuffer(0);
  device_->SetRenderState(D3DRS_ZENABLE, FALSE);
  DrawTransformedTriangle(true, 0.2f, kRed);
  DrawTransformedTriangle(true, 0.8f, kGreen);
  EXPECT_EQ(kGreen, Pixel(10, 10)) << "no depth test";
}

TEST_F(DeviceStateTest, WireframeDrawsEdgesOnly) {
  Unlit();
  device_->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME);
  DrawRect(10, 10, 50, 40, kRed);
  EXPECT_EQ(kRed, Pixel(10, 20)) << "left edge";
  // The edge shared by the strip's two triangles runs from (50, 10) to (10, 40) and crosses row 20
  // near x = 37, well clear of x = 30.
  EXPECT_EQ(0xFF000000u, Pixel(30, 20)) << "inside, away from the diagonal";
  device_->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
  // The same pixel now fills, so it was the fill mode that kept it empty.
  DrawRect(10, 10, 50, 40, kRed);
  EXPECT_EQ(kRed, Pixel(30, 20));
}

TEST_F(DeviceStateTest, PointAndLinearFilters) {
  Unlit();
  Ref<IDirect3DTexture8> texture;
  ASSERT_EQ(D3D_OK, device_->CreateTexture(2, 1, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                           texture.Receive()));
  D3DLOCKED_RECT locked;
  ASSERT_EQ(D3D_OK, texture->LockRect(0, &locked, nullptr, 0));
  static_cast<std::uint32_t*>(locked.pBits)[0] = 0xFF000000;
  static_cast<std::uint32_t*>(locked.pBits)[1] = 0xFFFFFFFF;
  texture->UnlockRect(0);
  device_->SetTexture(0, texture.get());
  // Across 64 pixels, u runs from 0 to 1; at the middle column a linear filter blends.
  DrawTexturedRect(0, 0, 64, 48, 0xFFFFFFFF);
  // Column 31 lies just left of the middle, where u is slightly below 0.5: the point filter takes
  // the black texel, while the linear one mixes both nearly evenly, to about 120 of 255.
  const int point = Red(Pixel(31, 5));
  device_->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
  device_->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
  DrawTexturedRect(0, 0, 64, 48, 0xFFFFFFFF);
  const int linear = Red(Pixel(31, 5));
  EXPECT_EQ(0, point);
  EXPECT_GT(linear, 100);
  EXPECT_LT(linear, 155);
}

TEST_F(DeviceStateTest, PhongShadesAsGouraudAndWrapIsAccepted) {
  Unlit();
  // A gradient from red at the left to blue at the right.
  const ColorVertex strip[4] = {{0, 0, 0.5f, 1, 0xFFFF0000},
                                {64, 0, 0.5f, 1, 0xFF0000FF},
                                {0, 48, 0.5f, 1, 0xFFFF0000},
                                {64, 48, 0.5f, 1, 0xFF0000FF}};
  // Clears first and returns the complete buffer, so the comparisons below cover 64 × 48 pixels
  // exactly and nothing from an earlier draw can show through.
  auto draw = [&] {
    ClearBackBuffer(0);
    device_->SetVertexShader(kColorVertexFormat);
    device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, strip, sizeof(ColorVertex));
    return ReadBackBuffer();
  };
  device_->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
  const auto gouraud = draw();
  EXPECT_TRUE(Near(gouraud[20 * kWidth + 32], 0x7F, 0, 0x80)) << "interpolated";
  device_->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_PHONG);
  EXPECT_EQ(gouraud, draw());
  EXPECT_EQ(D3D_OK, device_->SetRenderState(D3DRS_WRAP0, D3DWRAP_U | D3DWRAP_V));
  EXPECT_EQ(gouraud, draw());
}

TEST_F(DeviceStateTest, ClearsReachTheViewportOnly) {
  // Covers pixels 10 to 29 both ways. The corner rectangle stops before 15, so the green clear
  // reaches pixels 10 to 14.
  D3DVIEWPORT8 viewport{10, 10, 20, 20, 0, 1};
  device_->SetViewport(&viewport);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, kRed, 1.0f, 0);
  const D3DRECT corner{0, 0, 15, 15};
  device_->Clear(1, &corner, D3DCLEAR_TARGET, kGreen, 1.0f, 0);
  EXPECT_EQ(0xFF000000u, Pixel(5, 5)) << "outside the viewport";
  EXPECT_EQ(kGreen, Pixel(12, 12)) << "inside the rectangle and the viewport";
  EXPECT_EQ(kRed, Pixel(20, 20)) << "inside the viewport only";
  EXPECT_EQ(0xFF000000u, Pixel(35, 35)) << "beyond the viewport";
  // A new target brings back the whole-target viewport.
  Ref<IDirect3DSurface8> backBuffer;
  device_->GetRenderTarget(backBuffer.Receive());
  // The same surface is set again, which resets the viewport, so even the last pixel (63, 47) is
  // cleared. The null depth surface is what makes the depth clear below fail.
  device_->SetRenderTarget(backBuffer.get(), nullptr);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, kRed, 1.0f, 0);
  EXPECT_EQ(kRed, Pixel(63, 47));
  EXPECT_EQ(D3DERR_INVALIDCALL, device_->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0))
      << "no depth surface to clear";
}

// The mode names the winding that is removed: D3DCULL_CCW must keep clockwise triangles. drawn is
// the outcome expected for the pair of mode and winding.
struct CullCase {
  D3DCULL mode;
  bool clockwise;
  bool drawn;
};

class Culling : public DeviceStateTest, public ::testing::WithParamInterface<CullCase> {};

TEST_P(Culling, ByScreenWindingWithYDown) {
  const CullCase& c = GetParam();
  device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  device_->SetRenderState(D3DRS_CULLMODE, c.mode);
  // Pre-transformed and transformed triangles alike.
  const ColorVertex clockwise[3] = {
      {4, 4, 0.5f, 1, kRed}, {28, 4, 0.5f, 1, kRed}, {4, 28, 0.5f, 1, kRed}};
  const ColorVertex counter[3] = {clockwise[0], clockwise[2], clockwise[1]};
  device_->SetVertexShader(kColorVertexFormat);
  device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, c.clockwise ? clockwise : counter,
                           sizeof(ColorVertex));
  EXPECT_EQ(c.drawn, Pixel(8, 8) == kRed) << "pre-transformed";
  // The first triangle covers (10, 10) as well and would pass for the second if it stayed.
  ClearBackBuffer(0);
  DrawTransformedTriangle(c.clockwise, 0.5f, kRed);
  EXPECT_EQ(c.drawn, Pixel(10, 10) == kRed) << "transformed";
}

INSTANTIATE_TEST_SUITE_P(
    Modes, Culling,
    ::testing::Values(CullCase{D3DCULL_CCW, true, true}, CullCase{D3DCULL_CCW, false, false},
                      CullCase{D3DCULL_CW, true, false}, CullCase{D3DCULL_CW, false, true},
                      CullCase{D3DCULL_NONE, true, true}, CullCase{D3DCULL_NONE, false, true}));

TEST_F(DeviceStateTest, RenderTargetTexturesKeepTheirOrientation) {
  Ref<IDirect3DTexture8> target;
  ASSERT_EQ(D3D_OK, device_->CreateTexture(64, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8,
                                           D3DPOOL_DEFAULT, target.Receive()));
  Ref<IDirect3DSurface8> surface;
  ASSERT_EQ(D3D_OK, target->GetSurfaceLevel(0, surface.Receive()));
  Ref<IDirect3DSurface8> depth;
  ASSERT_EQ(D3D_OK, device_->CreateDepthStencilSurface(64, 64, D3DFMT_D24S8, D3DMULTISAMPLE_NONE,
                                                       depth.Receive()));
  Ref<IDirect3DSurface8> backBuffer;
  Ref<IDirect3DSurface8> backDepth;
  device_->GetRenderTarget(backBuffer.Receive());
  device_->GetDepthStencilSurface(backDepth.Receive());

  ASSERT_EQ(D3D_OK, device_->SetRenderTarget(surface.get(), depth.get()));
  device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
  device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  // A transformed triangle in the top left, under the default culling, and a marker.
  DrawTransformedTriangle(true, 0.5f, kGreen);
  device_->SetRenderState(D3DRS_ZENABLE, FALSE);
  DrawRect(0, 0, 8, 8, kRed);
  // Row 2, column 2 of a surface 64 pixels wide, index 130. Stored upside down, the marker would
  // fill rows 56 to 63 instead.
  EXPECT_EQ(kRed, Read(surface.get())[2 * 64 + 2]) << "the target reads top row first";

  ASSERT_EQ(D3D_OK, device_->SetRenderTarget(backBuffer.get(), backDepth.get()));
  ClearBackBuffer(0);
  device_->SetTexture(0, target.get());
  // 0.75 = 48 / 64, so one texel falls on one pixel and positions in the target carry over
  // unchanged.
  DrawTexturedRect(0, 0, 64, 48, 0xFFFFFFFF, 1, 0.75f);
  EXPECT_EQ(kRed, Pixel(2, 2)) << "the marker comes out at the top left";
  // Upside down, the triangle would leave (16, 12) empty; with its winding taken the wrong way
  // round, it would have been culled altogether.
  EXPECT_EQ(kGreen, Pixel(16, 12)) << "the triangle is drawn, upright";
  EXPECT_EQ(0xFF000000u, Pixel(60, 44)) << "below the triangle's hypotenuse";
}

TEST_F(DeviceStateTest, DocumentedDefaults) {
  // Lighting on with no lights and a black material: a transformed triangle comes out black.
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  // Blue, so that a black triangle can be told from one that was not drawn.
  ClearBackBuffer(0xFF0000FF);
  DrawTransformedTriangle(true, 0.5f, kRed);
  EXPECT_EQ(0xFF000000u, Pixel(10, 10)) << "lighting is on";

  device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  ClearBackBuffer(0);
  DrawTransformedTriangle(false, 0.5f, kRed);
  EXPECT_EQ(0xFF000000u, Pixel(10, 10)) << "counter-clockwise triangles are culled";
  DrawTransformedTriangle(true, 0.5f, 0x00FF0000);
  EXPECT_EQ(kRed, Pixel(10, 10)) << "blending is off: alpha 0 still covers";
  // Farther than the 0.5 stored by the red triangle, so it must be rejected.
  DrawTransformedTriangle(true, 0.9f, kGreen);
  EXPECT_EQ(kRed, Pixel(10, 10)) << "the depth test is on with the automatic depth buffer";
}

TEST_F(DeviceStateTest, StatePersistsAcrossFramesAndResetRestoresDefaults) {
  Unlit();
  device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device_->Present(nullptr, nullptr, nullptr, nullptr);
  ClearBackBuffer(0);
  DrawRect(0, 0, 64, 48, 0x80FFFFFF);
  EXPECT_TRUE(Near(Pixel(5, 5), 0x80, 0x80, 0x80)) << "blending still on after Present";

  D3DPRESENT_PARAMETERS parameters = Parameters();
  // The test holds no default-pool resource, so Reset can go through.
  ASSERT_EQ(D3D_OK, device_->Reset(&parameters));
  // Reset also turned lighting and the depth test back on. With both off again as before, blending
  // is the state left to explain the different pixel.
  device_->SetRenderState(D3DRS_ZENABLE, FALSE);
  device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  ClearBackBuffer(0);
  DrawRect(0, 0, 64, 48, 0x80FFFFFF);
  EXPECT_EQ(0xFFFFFFFFu, Pixel(5, 5)) << "blending is off again after a reset";
}

}  // namespace
