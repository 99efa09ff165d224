// Lays out arbitrary bytes as the credits text of the Scroll effect, with a font that measures
// each byte by a width of its own: the lines come out in order, each without its line end, and
// the page ends below the last of them.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "effects/scroll_layout.h"

namespace {

// Widths from 1 to 40 pixels, in cells 40 pixels high, like the effect's 40-pixel face; no
// device needed.
class MeasuringFont final : public ID3DXFont {
 public:
  INT DrawTextA(const char* text, INT count, RECT* rect, DWORD, D3DCOLOR) override {
    LONG width = 0;
    for (INT i = 0; i < count; ++i) width += 1 + static_cast<std::uint8_t>(text[i]) % 40;
    rect->right = rect->left + width;
    rect->bottom = rect->top + kCellHeight;
    return kCellHeight;
  }
  std::string FaceFile() const override { return {}; }

 private:
  static constexpr LONG kCellHeight = 40;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static MeasuringFont font;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const ScrollPage page = LayOutScrollText(font, text);
  LONG bottom = 0;
  for (const ScrollLine& line : page.lines) {
    if (line.text.empty() || line.text.find_first_of("\r\n") != std::string::npos) std::abort();
    if (line.rect.top < bottom || line.rect.bottom <= line.rect.top) std::abort();
    if (line.rect.left + line.rect.right > kScrollPageWidth + 1 ||
        line.rect.left + line.rect.right < kScrollPageWidth - 1) {
      std::abort();
    }
    bottom = line.rect.bottom;
  }
  if (page.height < bottom) std::abort();
  return 0;
}
