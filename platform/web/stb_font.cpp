// The D3DX font in a browser: every face is the DejaVu Sans bundled with the page (the face
// fontconfig gives the show's "Verdana" on Debian), its glyphs rasterised by stb_truetype.
// stb_truetype does not hint: advances are rounded to whole pixels as FreeType's hinted ones
// are, and the edges of the glyphs differ from FreeType's by some levels of coverage.
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <vector>

#include "platform/d3dx/glyph_font.h"

namespace {

constexpr const char* kFaceFile = "/fonts/DejaVuSans.ttf";

std::uint32_t Big(const std::vector<unsigned char>& bytes, std::size_t at, int count) {
  std::uint32_t value = 0;
  for (int i = 0; i < count; ++i) value = value << 8 | bytes[at + i];
  return value;
}

class StbGlyphs final : public GlyphSource {
 public:
  // The face sized for the font's cell; nothing when it cannot be read.
  std::optional<CellMetrics> Open(const LOGFONT& font) {
    std::ifstream in(kFaceFile, std::ios::binary);
    file_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (file_.empty() || !stbtt_InitFont(&face_, file_.data(), 0)) return std::nullopt;
    int ascender = 0, descender = 0, gap = 0;
    stbtt_GetFontVMetrics(&face_, &ascender, &descender, &gap);
    double ascentUnits = ascender, descentUnits = -descender;
    if (const std::uint32_t os2 = FindTable("OS/2"); os2 != 0 && os2 + 78 <= file_.size()) {
      ascentUnits = Big(file_, os2 + 74, 2);   // usWinAscent
      descentUnits = Big(file_, os2 + 76, 2);  // usWinDescent
    }
    const double units = Big(file_, FindTable("head") + 18, 2);  // unitsPerEm
    if (units <= 0) return std::nullopt;
    const CellMetrics cell = MeasureCell(font.lfHeight, ascentUnits, descentUnits, units);
    scale_ = stbtt_ScaleForMappingEmToPixels(&face_, static_cast<float>(cell.em));
    return cell;
  }

  Glyph Render(char32_t character) override {
    Glyph glyph;
    const int index = stbtt_FindGlyphIndex(&face_, static_cast<int>(character));
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&face_, index, &advance, &bearing);
    glyph.advance = std::lround(advance * scale_) * 64;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(&face_, index, scale_, scale_, &x0, &y0, &x1, &y1);
    if (x1 <= x0 || y1 <= y0) return glyph;
    glyph.width = x1 - x0;
    glyph.height = y1 - y0;
    glyph.left = x0;
    glyph.top = -y0;
    glyph.coverage.resize(static_cast<std::size_t>(glyph.width) * glyph.height);
    stbtt_MakeGlyphBitmap(&face_, glyph.coverage.data(), glyph.width, glyph.height, glyph.width,
                          scale_, scale_, index);
    return glyph;
  }

  std::string FaceFile() const override { return kFaceFile; }

 private:
  // Where a table of the face starts, 0 when it has none.
  std::uint32_t FindTable(const char* tag) const {
    if (file_.size() < 12) return 0;
    const std::uint32_t tables = Big(file_, 4, 2);
    for (std::uint32_t i = 0; i < tables && 12 + 16 * (i + 1) <= file_.size(); ++i) {
      const std::size_t record = 12 + 16 * i;
      if (std::equal(tag, tag + 4, file_.begin() + static_cast<std::ptrdiff_t>(record))) {
        const std::uint32_t offset = Big(file_, record + 8, 4);
        return offset < file_.size() ? offset : 0;
      }
    }
    return 0;
  }

  std::vector<unsigned char> file_;
  stbtt_fontinfo face_{};
  float scale_ = 1;
};

}  // namespace

ID3DXFont* CreateFaceFont(IDirect3DDevice8* device, const LOGFONT& font) {
  auto glyphs = std::make_unique<StbGlyphs>();
  const std::optional<CellMetrics> cell = glyphs->Open(font);
  if (!cell) return nullptr;
  return CreateGlyphFont(device, font, std::move(glyphs), *cell);
}
