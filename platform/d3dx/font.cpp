#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include <iconv.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/d3dx8.h"
#include "platform/gl/device.h"

namespace {

// The code page of a character set: 1250 for Central European text, else 1252, whose bytes
// map one to one onto characters; a byte without a character becomes '?'.
std::array<char32_t, 256> CodePage(BYTE charSet) {
  std::array<char32_t, 256> table{};
  iconv_t converter = iconv_open("UTF-32LE", charSet == EASTEUROPE_CHARSET ? "CP1250" : "CP1252");
  for (int byte = 0; byte < 256; ++byte) {
    table[byte] = byte < 0x80 ? static_cast<char32_t>(byte) : U'?';
    if (converter == reinterpret_cast<iconv_t>(-1) || byte < 0x80) continue;
    char in = static_cast<char>(byte);
    char32_t out = 0;
    char* inPointer = &in;
    auto* outPointer = reinterpret_cast<char*>(&out);
    size_t inLeft = 1;
    size_t outLeft = sizeof out;
    if (iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft) != static_cast<size_t>(-1)) {
      table[byte] = out;
    }
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
  }
  if (converter != reinterpret_cast<iconv_t>(-1)) iconv_close(converter);
  return table;
}

// The file and face index fontconfig offers for a name and weight; its substitutions give a
// similar face when the named one is not installed.
bool MatchFace(const LOGFONT& font, std::string& file, int& index) {
  if (!FcInit()) return false;
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(font.lfFaceName));
  const int weight = font.lfWeight == 0 ? FW_NORMAL : font.lfWeight;
  FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight));
  FcPatternAddInteger(pattern, FC_SLANT, font.lfItalic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return false;
  FcChar8* path = nullptr;
  const bool found = FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch;
  if (found) file = reinterpret_cast<const char*>(path);
  if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
  FcPatternDestroy(match);
  return found;
}

struct Glyph {
  std::vector<BYTE> coverage;
  int width = 0;
  int height = 0;
  int left = 0;
  int top = 0;         // rows above the baseline
  FT_Pos advance = 0;  // 26.6 pixels
};

class FreeTypeFont final : public ID3DXFont {
 public:
  static ID3DXFont* Create(IDirect3DDevice8* device, const LOGFONT& font) {
    std::string file;
    int index = 0;
    if (!MatchFace(font, file, index)) return nullptr;
    auto* made = new FreeTypeFont(device, font, file);
    if (!made->Open(font, index)) {
      made->Release();
      return nullptr;
    }
    return made;
  }

  INT DrawTextA(const char* text, INT count, RECT* rect, DWORD format, D3DCOLOR color) override {
    if (!text || !rect) return 0;
    const std::string_view line(text, count < 0 ? std::strlen(text) : static_cast<size_t>(count));
    if (format & DT_CALCRECT) {
      // A line too wide for the rectangle's numbers ends at their largest.
      rect->right = static_cast<LONG>(std::min<std::int64_t>(
          std::int64_t{rect->left} + Pixels(Advance(line)), std::numeric_limits<LONG>::max()));
      rect->bottom = rect->top + cellHeight_;
      return cellHeight_;
    }
    Draw(line, *rect, color);
    return cellHeight_;
  }

  std::string FaceFile() const override { return file_; }

 private:
  FreeTypeFont(IDirect3DDevice8* device, const LOGFONT& font, std::string file)
      : device_(Ref<IDirect3DDevice8>::Share(device)),
        codePage_(CodePage(font.lfCharSet)),
        file_(std::move(file)) {}

  ~FreeTypeFont() override {
    if (face_) FT_Done_Face(face_);
    if (library_) FT_Done_FreeType(library_);
  }

  bool Open(const LOGFONT& font, int index) {
    if (FT_Init_FreeType(&library_) != 0) return false;
    if (FT_New_Face(library_, file_.c_str(), index, &face_) != 0) return false;
    // Cell height as the original platform measures it: the face's Windows ascent and descent.
    const auto* metrics = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
    const double ascentUnits = metrics ? metrics->usWinAscent : face_->ascender;
    const double descentUnits = metrics ? metrics->usWinDescent : -face_->descender;
    const double units = face_->units_per_EM;
    const double cellUnits = ascentUnits + descentUnits;
    // A positive height is the cell, a negative one the character height (the em); 0 a default.
    const LONG height = font.lfHeight == 0 ? 16 : font.lfHeight;
    const double em = height > 0 ? height * units / cellUnits : -height;
    if (FT_Set_Char_Size(face_, 0, static_cast<FT_F26Dot6>(std::lround(em * 64)), 72, 72) != 0) {
      return false;
    }
    ascent_ = static_cast<int>(std::lround(ascentUnits * em / units));
    cellHeight_ = height > 0 ? static_cast<int>(height)
                             : static_cast<int>(std::lround(cellUnits * em / units));
    return true;
  }

  const Glyph& Find(BYTE byte) {
    std::optional<Glyph>& known = glyphs_[byte];
    if (known) return *known;
    Glyph& glyph = known.emplace();
    if (FT_Load_Char(face_, codePage_[byte], FT_LOAD_RENDER | FT_LOAD_TARGET_NORMAL) == 0) {
      const FT_GlyphSlot slot = face_->glyph;
      const FT_Bitmap& bitmap = slot->bitmap;
      glyph.width = static_cast<int>(bitmap.width);
      glyph.height = static_cast<int>(bitmap.rows);
      glyph.left = slot->bitmap_left;
      glyph.top = slot->bitmap_top;
      glyph.advance = slot->advance.x;
      glyph.coverage.resize(static_cast<size_t>(glyph.width) * glyph.height);
      for (int row = 0; row < glyph.height; ++row) {
        std::memcpy(glyph.coverage.data() + static_cast<size_t>(row) * glyph.width,
                    bitmap.buffer + static_cast<ptrdiff_t>(row) * bitmap.pitch, glyph.width);
      }
    }
    return glyph;
  }

  // 26.6 pixels rounded to whole ones.
  static std::int64_t Pixels(FT_Pos position) { return (position + 32) >> 6; }

  // The line's width in 26.6 pixels: a table look-up a byte once its glyphs are known.
  FT_Pos Advance(std::string_view line) {
    FT_Pos pen = 0;
    for (const char byte : line) pen += Find(static_cast<BYTE>(byte)).advance;
    return pen;
  }

  // The part of the target that the text can reach: the rectangle, which clips the line, within
  // the current target's surface.
  RECT Reach(const RECT& rect) const {
    Ref<IDirect3DSurface8> target;
    D3DSURFACE_DESC desc;
    if (FAILED(device_->GetRenderTarget(target.Receive())) || FAILED(target->GetDesc(&desc))) {
      return {};
    }
    return {std::max<LONG>(rect.left, 0), std::max<LONG>(rect.top, 0),
            static_cast<LONG>(std::min<std::int64_t>(rect.right, desc.Width)),
            static_cast<LONG>(std::min<std::int64_t>(rect.bottom, desc.Height))};
  }

  // Rasterises the part of the line's cell that the rectangle shows into a coverage image and
  // lets the device blend it into the current target, clipped to the rectangle. The line starts
  // at the rectangle's top left and ends at its own width, as a whole line's image would. Only
  // glyphs that reach the shown part are copied, so memory and rasterising follow what shows:
  // at most the target's width by the cell's height, however long the line.
  void Draw(std::string_view line, const RECT& rect, D3DCOLOR color) {
    if (cellHeight_ <= 0 || !device_) return;
    const RECT reach = Reach(rect);
    const std::int64_t left = reach.left;
    const std::int64_t right =
        std::min<std::int64_t>(reach.right, rect.left + Pixels(Advance(line)));
    const std::int64_t top = std::max<std::int64_t>(reach.top, rect.top);
    const std::int64_t bottom =
        std::min<std::int64_t>(reach.bottom, std::int64_t{rect.top} + cellHeight_);
    if (right <= left || bottom <= top) return;
    const std::int64_t width = right - left, height = bottom - top;
    std::vector<BYTE> coverage(static_cast<size_t>(width * height), 0);
    FT_Pos pen = 0;
    for (const char byte : line) {
      const Glyph& glyph = Find(static_cast<BYTE>(byte));
      const std::int64_t originX = rect.left + Pixels(pen) + glyph.left;
      pen += glyph.advance;
      if (originX >= right || originX + glyph.width <= left) continue;
      const std::int64_t originY = std::int64_t{rect.top} + ascent_ - glyph.top;
      for (int row = 0; row < glyph.height; ++row) {
        const std::int64_t y = originY + row;
        if (y < top || y >= bottom) continue;
        for (int column = 0; column < glyph.width; ++column) {
          const std::int64_t x = originX + column;
          if (x < left || x >= right) continue;
          BYTE& target = coverage[static_cast<size_t>((y - top) * width + (x - left))];
          target =
              std::max(target, glyph.coverage[static_cast<size_t>(row) * glyph.width + column]);
        }
      }
    }
    const std::uint32_t alpha = color >> 24;
    std::vector<std::uint32_t> texels(coverage.size());
    for (size_t i = 0; i < coverage.size(); ++i) {
      texels[i] = ((coverage[i] * alpha + 127) / 255) << 24 | (color & 0x00FFFFFF);
    }
    static_cast<GlDevice*>(device_.get())
        ->DrawCoverage(texels.data(), static_cast<int>(width), static_cast<int>(height),
                       static_cast<int>(left), static_cast<int>(top), rect);
  }

  Ref<IDirect3DDevice8> device_;
  std::array<char32_t, 256> codePage_;
  std::string file_;
  FT_Library library_ = nullptr;
  FT_Face face_ = nullptr;
  int ascent_ = 0;
  int cellHeight_ = 0;
  std::array<std::optional<Glyph>, 256> glyphs_;  // by byte, rendered at first use
};

}  // namespace

HRESULT D3DXCreateFontIndirect(IDirect3DDevice8* device, const LOGFONT* font, ID3DXFont** out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  if (!device || !font || !dynamic_cast<GlDevice*>(device)) return D3DERR_INVALIDCALL;
  *out = FreeTypeFont::Create(device, *font);
  return *out ? D3D_OK : E_FAIL;
}

HRESULT CreateMeasuringFont(const LOGFONT* font, ID3DXFont** out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  if (!font) return D3DERR_INVALIDCALL;
  *out = FreeTypeFont::Create(nullptr, *font);
  return *out ? D3D_OK : E_FAIL;
}
