/*
 * Splits text into lines, stacks them down a page and works out how long that page scrolls. The
 * layout is a single pass that uses the font only to measure. The running page height gives each
 * line its top.
 */
#include "effects/scroll_layout.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

// DT_CALCRECT sizes the rectangle without drawing; the length is passed because a view has no
// terminator of its own.
RECT Measure(ID3DXFont& font, std::string_view text, D3DCOLOR color) {
  RECT rect{0, 0, 0, 0};
  font.DrawTextA(text.data(), static_cast<INT>(text.size()), &rect, DT_CALCRECT | DT_SINGLELINE,
                 color);
  return rect;
}

}  // namespace

LOGFONT ScrollFontDescription() {
  LOGFONT description;
  description.lfHeight = 40;
  description.lfWeight = FW_NORMAL;
  description.lfCharSet = EASTEUROPE_CHARSET;
  std::strcpy(description.lfFaceName, "Verdana");
  return description;
}

std::int32_t ScrollDuration(std::int64_t pageHeight, std::int32_t speed) {
  constexpr std::int64_t kRunOut = 682;  // page pixels scrolled after the last line
  if (speed <= 0) return 0;
  // Capped while still 64 bits wide; 318 rows at speed 50 give 1000 * 1000 / 50 = 20000 ms.
  return static_cast<std::int32_t>(std::min<std::int64_t>(
      (pageHeight + kRunOut) * 1000 / speed, std::numeric_limits<std::int32_t>::max()));
}

ScrollPage LayOutScrollText(ID3DXFont& font, std::string_view text) {
  ScrollPage page;
  const RECT x = Measure(font, "X", 0);
  const LONG emptyHeight = x.bottom - x.top;
  std::size_t position = 0;
  while (position < text.size()) {
    const std::size_t end = std::min(text.find_first_of("\r\n", position), text.size());
    const std::string_view line = text.substr(position, end - position);
    position = end;
    // CR is tried before LF, so CR LF ends one line but LF CR ends two.
    if (position < text.size() && text[position] == '\r') ++position;
    if (position < text.size() && text[position] == '\n') ++position;
    if (line.empty()) {
      page.height += emptyHeight;
      continue;
    }
    RECT rect = Measure(font, line, 0xFFFFFFFF);
    const LONG centre = (rect.left - rect.right + kScrollPageWidth) >> 1;
    rect.left += centre;
    rect.right += centre;
    rect.top += static_cast<LONG>(page.height);
    rect.bottom += static_cast<LONG>(page.height);
    page.lines.push_back({std::string(line), rect});
    page.height += rect.bottom - rect.top;
  }
  return page;
}
