#include "platform/d3dx/glyph_font.h"

#include <iconv.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>

#include "platform/gl/device.h"

// Bytes map one to one onto characters of the code page; a byte without a character becomes '?'.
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

CellMetrics MeasureCell(LONG height, double ascentUnits, double descentUnits, double unitsPerEm) {
  const double cellUnits = ascentUnits + descentUnits;
  // A positive height is the cell, a negative one the character height (the em); 0 a default.
  if (height == 0) height = 16;
  CellMetrics cell;
  cell.em = height > 0 ? height * unitsPerEm / cellUnits : -height;
  cell.ascent = static_cast<int>(std::lround(ascentUnits * cell.em / unitsPerEm));
  cell.cellHeight = height > 0 ? static_cast<int>(height)
                               : static_cast<int>(std::lround(cellUnits * cell.em / unitsPerEm));
  return cell;
}

namespace {

class GlyphFont final : public ID3DXFont {
 public:
  GlyphFont(IDirect3DDevice8* device, const LOGFONT& font, std::unique_ptr<GlyphSource> glyphs,
            const CellMetrics& cell)
      : device_(Ref<IDirect3DDevice8>::Share(device)),
        codePage_(CodePage(font.lfCharSet)),
        glyphs_(std::move(glyphs)),
        ascent_(cell.ascent),
        cellHeight_(cell.cellHeight) {}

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

  std::string FaceFile() const override { return glyphs_->FaceFile(); }

 private:
  const Glyph& Find(BYTE byte) {
    std::optional<Glyph>& known = cache_[byte];
    if (!known) known = glyphs_->Render(codePage_[byte]);
    return *known;
  }

  // 26.6 pixels rounded to whole ones.
  static std::int64_t Pixels(std::int64_t position) { return (position + 32) >> 6; }

  // The line's width in 26.6 pixels: a table look-up a byte once its glyphs are known.
  std::int64_t Advance(std::string_view line) {
    std::int64_t pen = 0;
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
    std::int64_t pen = 0;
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
  std::unique_ptr<GlyphSource> glyphs_;
  int ascent_ = 0;
  int cellHeight_ = 0;
  std::array<std::optional<Glyph>, 256> cache_;  // by byte, rendered at first use
};

}  // namespace

ID3DXFont* CreateGlyphFont(IDirect3DDevice8* device, const LOGFONT& font,
                           std::unique_ptr<GlyphSource> glyphs, const CellMetrics& cell) {
  return new GlyphFont(device, font, std::move(glyphs), cell);
}

HRESULT D3DXCreateFontIndirect(IDirect3DDevice8* device, const LOGFONT* font, ID3DXFont** out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  if (!device || !font || !dynamic_cast<GlDevice*>(device)) return D3DERR_INVALIDCALL;
  *out = CreateFaceFont(device, *font);
  return *out ? D3D_OK : E_FAIL;
}

HRESULT CreateMeasuringFont(const LOGFONT* font, ID3DXFont** out) {
  if (!out) return D3DERR_INVALIDCALL;
  *out = nullptr;
  if (!font) return D3DERR_INVALIDCALL;
  *out = CreateFaceFont(nullptr, *font);
  return *out ? D3D_OK : E_FAIL;
}
