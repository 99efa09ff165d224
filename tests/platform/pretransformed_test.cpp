/*
 * Checks how vertices already given in screen coordinates are rasterised, clipped and validated.
 * The fixture turns lighting and depth testing off and clears the target, so that what a test
 * draws in red is the only red there. Rectangle tests draw through DrawRect and then compare the
 * entire target with an expected pixel range. The remaining tests look at single pixels or at the
 * result codes of draw calls.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "device_fixture.h"

namespace {

constexpr D3DCOLOR kRed = 0xFFFF0000;

class PretransformedTest : public DeviceTest {
 protected:
  // The base SetUp has to run first, since the states and the clear below need its device.
  void SetUp() override {
    DeviceTest::SetUp();
    device_->SetRenderState(D3DRS_LIGHTING, FALSE);
    device_->SetRenderState(D3DRS_ZENABLE, FALSE);
    ClearBackBuffer(0);
  }

  // Pixels covered, as a count, and whether all of them lie inside [x0, x1) × [y0, y1).
  void ExpectCovers(int x0, int y0, int x1, int y1) const {
    const auto pixels = ReadBackBuffer();
    for (int y = 0; y < static_cast<int>(kHeight); ++y) {
      for (int x = 0; x < static_cast<int>(kWidth); ++x) {
        const bool inside = x >= x0 && x < x1 && y >= y0 && y < y1;
        // Compares both ways: a pixel inside must be red and a pixel outside must not be. ASSERT
        // leaves at the first mismatch, which avoids up to 3072 messages for one bad rectangle.
        ASSERT_EQ(inside, pixels[y * kWidth + x] == 0xFFFF0000u)
            << "pixel " << x << ", " << y << " for the rectangle " << x0 << ", " << y0 << " to "
            << x1 << ", " << y1;
      }
    }
  }
};

// The pixel ranges are half-open like the arguments of ExpectCovers: px1 and py1 are the first
// column and row not covered.
struct RectCase {
  float x0, y0, x1, y1;
  int px0, py0, px1, py1;  // the pixels Direct3D's rule covers
};

class PretransformedRects : public PretransformedTest,
                            public ::testing::WithParamInterface<RectCase> {};

TEST_P(PretransformedRects, CoverExactlyThePixelsOfTheRectangle) {
  const RectCase& c = GetParam();
  DrawRect(c.x0, c.y0, c.x1, c.y1, kRed);
  ExpectCovers(c.px0, c.py0, c.px1, c.py1);
}

// Each expected bound is the coordinate rounded up, because pixel x is covered when x0 <= x < x1.
// So 0.01 to 10.49 covers columns 1 to 10, written as 1 and 11, and 2.5 to 6.5 covers 3 to 6.
INSTANTIATE_TEST_SUITE_P(
    PixelCentres, PretransformedRects,
    ::testing::Values(RectCase{0, 0, 64, 48, 0, 0, 64, 48},                // the whole target
                      RectCase{3, 5, 13, 9, 3, 5, 13, 9},                  // whole coordinates
                      RectCase{3, 5, 12.999f, 8.999f, 3, 5, 13, 9},        // stopped just short
                      RectCase{0.01f, 0.01f, 10.49f, 4.49f, 1, 1, 11, 5},  // 0.01 short of a centre
                      RectCase{2.5f, 2.5f, 6.5f, 6.5f, 3, 3, 7, 7}));      // centres on the edges

// The last argument is the reciprocal of w. A literal zero would mean an infinite w, yet the
// rectangle must cover the same pixels as with 1.
TEST_F(PretransformedTest, ZeroRhwDrawsAsOne) {
  DrawRect(8, 4, 24, 20, kRed, 0.0f);
  ExpectCovers(8, 4, 24, 20);
}

TEST_F(PretransformedTest, ViewportClipsButDoesNotMoveThem) {
  // Origin (10, 10) and size 20 × 20, so the exclusive end of the visible range is 30.
  D3DVIEWPORT8 viewport{10, 10, 20, 20, 0, 1};
  device_->SetViewport(&viewport);
  DrawRect(0, 0, 64, 48, kRed);
  ExpectCovers(10, 10, 30, 30);
}

TEST_F(PretransformedTest, OnePixelLineStripLandsOnThePixelsNamed) {
  // An outline as the grid effect draws it: from (10, 5) to (20, 15) and back.
  const ColorVertex outline[5] = {{10, 5, 0.5f, 1, kRed},
                                  {10, 15, 0.5f, 1, kRed},
                                  {20, 15, 0.5f, 1, kRed},
                                  {20, 5, 0.5f, 1, kRed},
                                  {10, 5, 0.5f, 1, kRed}};
  device_->SetVertexShader(kColorVertexFormat);
  // Four segments need five vertices; the last repeats the first to close the outline.
  device_->DrawPrimitiveUP(D3DPT_LINESTRIP, 4, outline, sizeof(ColorVertex));
  const auto pixels = ReadBackBuffer();
  auto lit = [&](int x, int y) { return pixels[y * kWidth + x] == 0xFFFF0000u; };
  // Corner rows are left out, since there the neighbouring pixel belongs to the adjoining edge:
  // (11, 5) is lit as part of the top. The loop over x skips the corner columns for the same
  // reason.
  for (int y = 6; y < 15; ++y) {
    EXPECT_TRUE(lit(10, y)) << "left edge at y " << y;
    EXPECT_TRUE(lit(20, y)) << "right edge at y " << y;
    EXPECT_FALSE(lit(9, y) || lit(11, y) || lit(19, y) || lit(21, y)) << "beside the edges";
  }
  for (int x = 11; x < 20; ++x) {
    EXPECT_TRUE(lit(x, 5)) << "top edge at x " << x;
    EXPECT_TRUE(lit(x, 15)) << "bottom edge at x " << x;
    EXPECT_FALSE(lit(x, 4) || lit(x, 6) || lit(x, 14) || lit(x, 16)) << "beside the edges";
  }
}

TEST_F(PretransformedTest, RefusesDrawsThatWouldReadPastTheirVertices) {
  const ColorVertex strip[4] = {};
  device_->SetVertexShader(kColorVertexFormat);
  // Sixteen bytes hold the four position floats but not the colour after them.
  EXPECT_EQ(D3DERR_INVALIDCALL, device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, strip, 16))
      << "stride shorter than a vertex";
  // Four vertices allow indices 0 to 3, so 4 is the first one out of range.
  const WORD indices[3] = {0, 1, 4};
  EXPECT_EQ(D3DERR_INVALIDCALL,
            device_->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 1, indices, D3DFMT_INDEX16,
                                            strip, sizeof(ColorVertex)))
      << "an index past the vertices";

  // The same limits again with the data held in buffers, where the vertex count follows from the
  // buffer's size and the stride.
  Ref<IDirect3DVertexBuffer8> vertices;
  Ref<IDirect3DIndexBuffer8> stored;
  ASSERT_EQ(D3D_OK, device_->CreateVertexBuffer(sizeof strip, 0, kColorVertexFormat,
                                                D3DPOOL_MANAGED, vertices.Receive()));
  ASSERT_EQ(D3D_OK, device_->CreateIndexBuffer(sizeof indices, 0, D3DFMT_INDEX16, D3DPOOL_MANAGED,
                                               stored.Receive()));
  BYTE* data = nullptr;
  // A size of 0 locks the whole buffer.
  ASSERT_EQ(D3D_OK, stored->Lock(0, 0, &data, 0));
  std::memcpy(data, indices, sizeof indices);
  stored->Unlock();
  device_->SetStreamSource(0, vertices.get(), sizeof(ColorVertex));
  device_->SetIndices(stored.get(), 0);
  EXPECT_EQ(D3DERR_INVALIDCALL, device_->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 4, 0, 1));
  EXPECT_EQ(D3DERR_INVALIDCALL, device_->DrawPrimitive(D3DPT_TRIANGLELIST, 2, 1))
      << "vertices 2 to 4 of 4";
  // Vertices 1 to 3 are the last triangle that fits, so this draw shows that the limit does not
  // refuse too much.
  EXPECT_EQ(D3D_OK, device_->DrawPrimitive(D3DPT_TRIANGLELIST, 1, 1));
}

// With ambient at 0 and no light enabled here, lighting would have nothing to light the vertices
// with. The colour differs in each channel, so swapped channels would show as well.
TEST_F(PretransformedTest, NeverLitEvenWithLightingOn) {
  device_->SetRenderState(D3DRS_LIGHTING, TRUE);
  device_->SetRenderState(D3DRS_AMBIENT, 0);
  DrawRect(0, 0, 64, 48, 0xFF336699);
  EXPECT_EQ(0xFF336699u, Pixel(32, 24));
}

}  // namespace
