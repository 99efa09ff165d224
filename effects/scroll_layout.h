#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/d3dx8.h"

// The credits text of the Scroll effect as centred lines on a page 512 pixels wide, kept apart
// from the drawing so that any text can be laid out with any font, without a device.
struct ScrollLine {
  std::string text;
  RECT rect;  // page pixels: x from 0 to 512, y down from the top of the text
};

struct ScrollPage {
  std::vector<ScrollLine> lines;
  std::int64_t height = 0;  // page pixels from the top of the text to the end of its last line
};

inline constexpr LONG kScrollPageWidth = 512;

// Lines end at CR LF, LF or a lone CR. An empty line only takes room, as high as "X"; every
// other line is measured with the font and centred, cut on both sides when wider than the page.
ScrollPage LayOutScrollText(ID3DXFont& font, std::string_view text);

// The font Scroll lays its page out in: 40-pixel Verdana, code page 1250.
LOGFONT ScrollFontDescription();
// How long a page of that height takes to scroll by at speed page pixels a second: until its
// last line has left, 682 pixels after its end. 0 for a speed of 0 or less.
std::int32_t ScrollDuration(std::int64_t pageHeight, std::int32_t speed);
