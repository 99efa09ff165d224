// The D3DX font on the desktop: faces found through fontconfig, glyphs rasterised by FreeType.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "platform/d3dx/glyph_font.h"

namespace {

// The file and face index fontconfig offers for a name and weight; its substitutions give a
// similar face when the named one is not installed.
bool MatchFace(const LOGFONT& font, std::string& file, int& index) {
  if (!FcInit()) return false;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(font.lfFaceName));
  // A weight of 0 means no preference in a LOGFONT and is taken as normal, 400; fontconfig has its
  // own scale, on which that is 80.
  const int weight = font.lfWeight == 0 ? FW_NORMAL : font.lfWeight;
  FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
  FcPatternAddInteger(pattern, FC_SLANT, font.lfItalic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  // Open sets the face to a computed em, which needs an outline face rather than bitmaps of fixed
  // sizes.
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  // FcFontMatch expects a pattern that has been through both substitutions, so they come first.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return false;
  FcChar8* path = nullptr;
  // The path belongs to the match, so it is copied into the string before the match is destroyed.
  const bool found = FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch;
  if (found) file = reinterpret_cast<const char*>(path);
  if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
  FcPatternDestroy(match);
  return found;
}

class FreeTypeGlyphs final : public GlyphSource {
 public:
  explicit FreeTypeGlyphs(std::string file) : file_(std::move(file)) {}
  // The face goes before the library that made it; either is null when Open failed part way.
  ~FreeTypeGlyphs() override {
    if (face_) FT_Done_Face(face_);
    if (library_) FT_Done_FreeType(library_);
  }
  FreeTypeGlyphs(const FreeTypeGlyphs&) = delete;
  FreeTypeGlyphs& operator=(const FreeTypeGlyphs&) = delete;

  // The face sized for the font's cell; nothing when it cannot be opened.
  std::optional<CellMetrics> Open(const LOGFONT& font, int index) {
    if (FT_Init_FreeType(&library_) != 0) return std::nullopt;
    if (FT_New_Face(library_, file_.c_str(), index, &face_) != 0) return std::nullopt;
    const auto* metrics = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
    // FreeType's descender is negative below the baseline while usWinDescent is positive, so the
    // sign is turned to give MeasureCell the same kind of number.
    const double ascentUnits = metrics ? metrics->usWinAscent : face_->ascender;
    const double descentUnits = metrics ? metrics->usWinDescent : -face_->descender;
    const CellMetrics cell =
        MeasureCell(font.lfHeight, ascentUnits, descentUnits, face_->units_per_EM);
    // The size is in 1/64 point, and at 72 dots per inch a point is a pixel. For a height of 20
    // with 1900 units up, 500 down and 2048 to the em, the em is 20 * 2048 / 2400 = 17.07 pixels,
    // passed as 1092.
    if (FT_Set_Char_Size(face_, 0, static_cast<FT_F26Dot6>(std::lround(cell.em * 64)), 72, 72) !=
        0) {
      return std::nullopt;
    }
    return cell;
  }

  // Needs a successful Open. A character that fails to load gives an empty glyph without advance,
  // so the rest of the line still draws.
  Glyph Render(char32_t character) override {
    Glyph glyph;
    if (FT_Load_Char(face_, character, FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) != 0) return glyph;
    const FT_GlyphSlot slot = face_->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    glyph.width = static_cast<int>(bitmap.width);
    glyph.height = static_cast<int>(bitmap.rows);
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    glyph.advance = slot->advance.x;
    glyph.coverage.resize(static_cast<size_t>(glyph.width) * glyph.height);
    // FreeType's rows may be padded to a pitch beyond the width, while coverage is packed, so each
    // row is copied on its own.
    for (int row = 0; row < glyph.height; ++row) {
      std::memcpy(glyph.coverage.data() + static_cast<size_t>(row) * glyph.width,
                  bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch, glyph.width);
    }
    return glyph;
  }

  std::string FaceFile() const override { return file_; }

 private:
  std::string file_;
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
};

}  // namespace

ID3DXFont* CreateFaceFont(IDirect3DDevice8* device, const LOGFONT& font) {
  std::string file;
  int index = 0;
  if (!MatchFace(font, file, index)) return nullptr;
  auto glyphs = std::make_unique<FreeTypeGlyphs>(file);
  const std::optional<CellMetrics> cell = glyphs->Open(font, index);
  if (!cell) return nullptr;
  return CreateGlyphFont(device, font, std::move(glyphs), *cell);
}
