/*
 * Checks text measuring, face selection and drawing through the D3DX font interface by reading
 * pixels back. The fixture creates a font, measures a string with it and draws that string
 * centred, and the tests build on these three steps. Most drawing goes to the back buffer, which
 * has to be cleared before each draw because text is blended over what is there. White text on
 * black makes the green channel a direct reading of glyph coverage.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "device_fixture.h"
#include "platform/d3dx8.h"

namespace {

class FontTest : public DeviceTest {
 protected:
  // Uses EXPECT because ASSERT needs a function that returns void; a caller that depends on the
  // font tests the returned reference itself.
  Ref<ID3DXFont> Font(LONG height, const char* face = "Verdana", BYTE charSet = EASTEUROPE_CHARSET,
                      LONG weight = FW_NORMAL) const {
    LOGFONT description;
    description.lfHeight = height;
    description.lfWeight = weight;
    description.lfCharSet = charSet;
    std::strncpy(description.lfFaceName, face, sizeof description.lfFaceName - 1);
    Ref<ID3DXFont> font;
    EXPECT_EQ(D3D_OK, D3DXCreateFontIndirect(device_.get(), &description, font.Receive()));
    return font;
  }

  // DT_CALCRECT only fills in the rectangle and draws nothing, so the colour argument has no
  // effect here.
  static RECT Measure(ID3DXFont* font, const char* text) {
    RECT rect{0, 0, 0, 0};
    font->DrawTextA(text, static_cast<INT>(std::strlen(text)), &rect, DT_CALCRECT | DT_SINGLELINE,
                    0);
    return rect;
  }

  // Draws the text as the scroller does: measured, centred across the target, white.
  RECT DrawCentred(ID3DXFont* font, const char* text, int top) const {
    RECT rect = Measure(font, text);
    // Half the space left over: a text 24 wide on the 64-wide target moves by (0 - 24 + 64) >> 1 =
    // 20 and spans 20 to 44. A text wider than the target gets a negative shift and overhangs both
    // sides. The cast keeps the sum signed for that case.
    const LONG shift = (rect.left - rect.right + static_cast<LONG>(kWidth)) >> 1;
    rect.left += shift;
    rect.right += shift;
    rect.top += top;
    rect.bottom += top;
    font->DrawTextA(text, static_cast<INT>(std::strlen(text)), &rect, DT_SINGLELINE, 0xFFFFFFFF);
    return rect;
  }
};

TEST_F(FontTest, CalcRectGivesTheCellHeightAndTheTextWidth) {
  for (LONG height : {12, 20, 40}) {
    auto font = Font(height);
    ASSERT_TRUE(font);
    const RECT x = Measure(font.get(), "X");
    EXPECT_EQ(0, x.top);
    EXPECT_EQ(height, x.bottom) << "cell height " << height;
    EXPECT_GT(x.right, 0);
    const RECT xx = Measure(font.get(), "XX");
    // One pixel of slack allows for rounding of the glyph advances.
    EXPECT_NEAR(2 * x.right, xx.right, 1);
    RECT again{0, 0, 0, 0};
    EXPECT_EQ(height, font->DrawTextA("X", 1, &again, DT_CALCRECT | DT_SINGLELINE, 0));
  }
}

TEST_F(FontTest, MissingFaceFallsBackToAnInstalledOne) {
  auto font = Font(20, "No Such Face Anywhere");
  ASSERT_TRUE(font);
  EXPECT_FALSE(font->FaceFile().empty());
  EXPECT_GT(Measure(font.get(), "X").right, 0);
}

// Both fonts ask for the same face name, so only the weight can lead to a different file. The test
// needs both weights installed.
TEST_F(FontTest, WeightChoosesTheFace) {
  auto normal = Font(20, "DejaVu Sans");
  auto bold = Font(20, "DejaVu Sans", EASTEUROPE_CHARSET, FW_BOLD);
  ASSERT_TRUE(normal && bold);
  EXPECT_NE(normal->FaceFile(), bold->FaceFile());
  EXPECT_GT(Measure(bold.get(), "XXXX").right, Measure(normal.get(), "XXXX").right);
}

TEST_F(FontTest, CentredLineIsDrawnAntiAliasedInsideItsRectangle) {
  device_->SetRenderState(D3DRS_ZENABLE, FALSE);
  ClearBackBuffer(0);
  auto font = Font(40);
  const RECT rect = DrawCentred(font.get(), "X", 4);
  const auto pixels = ReadBackBuffer();
  // Starting values outside the target: if no pixel is lit, rightmost stays -1 and the assertion
  // after the loops fails.
  int leftmost = kWidth, rightmost = -1;
  bool partial = false;
  for (int y = 0; y < static_cast<int>(kHeight); ++y) {
    for (int x = 0; x < static_cast<int>(kWidth); ++x) {
      const int value = Green(pixels[y * kWidth + x]);
      if (value == 0) continue;
      EXPECT_TRUE(x >= rect.left && x < rect.right && y >= rect.top && y < rect.bottom)
          << "pixel " << x << ", " << y << " outside the text's rectangle";
      leftmost = std::min(leftmost, x);
      rightmost = std::max(rightmost, x);
      partial = partial || value < 255;
    }
  }
  ASSERT_GE(rightmost, 0) << "nothing drawn";
  EXPECT_TRUE(partial) << "edges are anti-aliased";
  // Columns mirrored about the middle of a 64-wide target add up to 63, such as 20 and 43. The
  // slack covers the halved shift and uneven margins around the glyph.
  EXPECT_NEAR(static_cast<int>(kWidth) - 1, leftmost + rightmost, 3) << "an X is centred";
}

// Only the part of a line that its rectangle shows is rasterised: a line that starts far left of
// the target, or runs far beyond it, gives exactly the pixels of the same text drawn whole.
TEST_F(FontTest, ALineCutByItsRectangleShowsTheSamePixelsAsTheWholeLine) {
  device_->SetRenderState(D3DRS_ZENABLE, FALSE);
  auto font = Font(40);
  const std::string text = "Wavy jumps, fjord quiz!";
  // Clears, draws the line with its left edge at the given column, and returns the whole back
  // buffer, so the results can be compared pixel by pixel.
  const auto draw = [&](const std::string& line, LONG left) {
    ClearBackBuffer(0);
    RECT rect = Measure(font.get(), line.c_str());
    rect.left += left;
    rect.right += left;
    rect.top += 3;
    rect.bottom += 3;
    font->DrawTextA(line.data(), static_cast<INT>(line.size()), &rect, DT_SINGLELINE, 0xFFFFFFFF);
    return ReadBackBuffer();
  };
  const auto whole = draw(text, 0);
  // Moving the text left by the width of its first word and space puts column x + shift of the
  // whole drawing at column x of the cut one.
  const LONG shift = Measure(font.get(), "Wavy ").right;
  const auto cut = draw(text, -shift);
  // A million bytes before the text: 40 MB of coverage if the whole line were rasterised.
  const std::string padding(1 << 20, 'W');
  // The left padding ends exactly where column 0 begins, so the text lands where the whole drawing
  // has it. The text itself must run past the right edge, or the trailing padding would show and
  // the images would differ.
  const auto far = draw(padding + text + padding, -Measure(font.get(), padding.c_str()).right);
  int lit = 0;
  for (int y = 0; y < static_cast<int>(kHeight); ++y) {
    for (int x = 0; x < static_cast<int>(kWidth); ++x) {
      const std::size_t at = static_cast<std::size_t>(y) * kWidth + x;
      EXPECT_EQ(far[at], whole[at]) << x << ", " << y;
      // Columns beyond the target have no counterpart in the whole drawing: with a shift of 30,
      // only columns 0 to 33 are compared.
      if (x + shift < static_cast<LONG>(kWidth)) {
        EXPECT_EQ(cut[at], whole[at + shift]) << x << ", " << y;
      }
      if (Green(whole[at]) != 0) ++lit;
    }
  }
  // Without this, three blank images would pass as equal.
  EXPECT_GT(lit, 100) << "the text is drawn";
}

TEST_F(FontTest, TextOnATransparentTargetKeepsItsCoverageAsAlpha) {
  Ref<IDirect3DTexture8> strip;
  ASSERT_EQ(D3D_OK, device_->CreateTexture(64, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                                           D3DPOOL_DEFAULT, strip.Receive()));
  Ref<IDirect3DSurface8> surface;
  strip->GetSurfaceLevel(0, surface.Receive());
  // The texture is as wide as the back buffer, so DrawCentred's use of kWidth also centres the
  // text here.
  device_->SetRenderTarget(surface.get(), nullptr);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00000000, 0, 0);
  auto font = Font(40);
  DrawCentred(font.get(), "X", 0);
  const auto pixels = Read(surface.get());
  int opaque = 0;
  for (std::uint32_t pixel : pixels) {
    if (Alpha(pixel) == 255) ++opaque;
    if (Alpha(pixel) == 0) {
      EXPECT_EQ(0u, pixel) << "uncovered texels stay transparent black";
    }
  }
  EXPECT_GT(opaque, 20);
}

TEST_F(FontTest, CentralEuropeanTextIsCodePage1250) {
  device_->SetRenderState(D3DRS_ZENABLE, FALSE);
  // 0xE8 is c with caron in code page 1250 and e with grave in 1252: other glyphs.
  auto central = Font(40, "Verdana", EASTEUROPE_CHARSET);
  auto western = Font(40, "Verdana", ANSI_CHARSET);
  ClearBackBuffer(0);
  DrawCentred(central.get(), "\xE8", 0);
  const auto first = ReadBackBuffer();
  ClearBackBuffer(0);
  DrawCentred(western.get(), "\xE8", 0);
  const auto second = ReadBackBuffer();
  EXPECT_NE(first, second);
  // Repeating the second drawing shows that the difference above comes from the character set and
  // not from variation between draws.
  ClearBackBuffer(0);
  DrawCentred(western.get(), "\xE8", 0);
  EXPECT_EQ(second, ReadBackBuffer()) << "drawing is repeatable";
}

}  // namespace
