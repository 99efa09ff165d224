#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/d3dx8.h"

// The D3DX font over any rasteriser of glyphs: FreeType's on the desktop, stb_truetype's in a
// browser. Lines are laid out, clipped and blended here, the same for both.

// One glyph's coverage, rows top down, placed against the pen on the baseline.
struct Glyph {
  std::vector<BYTE> coverage;
  int width = 0;
  int height = 0;
  int left = 0;
  int top = 0;               // rows above the baseline
  std::int64_t advance = 0;  // 26.6 pixels
};

class GlyphSource {
 public:
  virtual ~GlyphSource() = default;
  // The glyph of a character; an empty one when the face has none.
  virtual Glyph Render(char32_t character) = 0;
  virtual std::string FaceFile() const = 0;
};

// The cell as the original platform measures it, from the face's Windows ascent and descent in
// font units: the em in pixels to rasterise at, the ascent and the cell's height in pixels.
struct CellMetrics {
  double em = 0;
  int ascent = 0;
  int cellHeight = 0;
};
CellMetrics MeasureCell(LONG height, double ascentUnits, double descentUnits, double unitsPerEm);

// The code page of a character set: 1250 for Central European text, else 1252.
std::array<char32_t, 256> CodePage(BYTE charSet);

// The backend's font for a description (FreeType's face through fontconfig on the desktop, the
// bundled face in a browser); device null for a font that only measures. None when no face
// can be had. D3DXCreateFontIndirect and CreateMeasuringFont are made from it.
ID3DXFont* CreateFaceFont(IDirect3DDevice8* device, const LOGFONT& font);

// The font on the device (a GlDevice, or none to measure only), drawing the glyphs of the
// source.
ID3DXFont* CreateGlyphFont(IDirect3DDevice8* device, const LOGFONT& font,
                           std::unique_ptr<GlyphSource> glyphs, const CellMetrics& cell);
