/*
 * Fits text lines to the back buffer's width and draws them over whatever picture is there. The
 * constructor makes the font and measures its character width; Draw turns that width into a column
 * count, lets Wrapped cut the lines, and puts each piece on its own row. Without a font the text
 * is skipped, but the callback for drawing under it still runs.
 */
#include "tools/preview/preview_overlay.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

constexpr LONG kLineHeight = 18;
constexpr D3DCOLOR kText = 0xFFFFFF60;
constexpr D3DCOLOR kShadow = 0xFF000000;

}  // namespace

PreviewOverlay::PreviewOverlay(Display& display) : display_(display) {
  LOGFONT description;
  description.lfHeight = kLineHeight - 2;
  description.lfWeight = FW_NORMAL;
  std::strcpy(description.lfFaceName, "DejaVu Sans Mono");
  D3DXCreateFontIndirect(display_.device(), &description, font_.Receive());
  if (font_) {
    constexpr char kSample[] = "0123456789";
    RECT extent{0, 0, 4096, kLineHeight};
    font_->DrawTextA(kSample, 10, &extent, DT_SINGLELINE | DT_CALCRECT, 0);
    // Rounded up, so the column count errs towards too few: 96 pixels for ten digits gives 10. At
    // least 1, because Draw divides by it.
    characterWidth_ = std::max<LONG>(1, (extent.right - extent.left + 9) / 10);
  }
}

std::vector<std::string> PreviewOverlay::Wrapped(const std::vector<std::string>& lines,
                                                 std::size_t columns) {
  constexpr std::string_view kIndent = "    ";
  // At least 12 columns, so an indented line keeps 8 characters of text and the subtraction below
  // cannot wrap around.
  columns = std::max(columns, kIndent.size() + 8);
  std::vector<std::string> out;
  for (const std::string& line : lines) {
    std::string_view rest = line;
    bool first = true;
    while (true) {
      const std::size_t room = first ? columns : columns - kIndent.size();
      const std::string prefix = first ? "" : std::string(kIndent);
      first = false;
      if (rest.size() <= room) {
        out.push_back(prefix + std::string(rest));
        break;
      }
      // At the last blank that fits, or mid-word when a word is longer than the line.
      std::size_t cut = rest.rfind(' ', room);
      // A cut at 0 would remove nothing and the loop would never end.
      if (cut == std::string_view::npos || cut == 0) cut = room;
      out.push_back(prefix + std::string(rest.substr(0, cut)));
      rest.remove_prefix(cut);
      while (rest.starts_with(' ')) rest.remove_prefix(1);
      // Blanks at the end of a line must not produce an empty indented one.
      if (rest.empty()) break;
    }
  }
  return out;
}

void PreviewOverlay::Draw(IDirect3DSurface8* back, IDirect3DSurface8* depth,
                          const std::vector<std::string>& lines,
                          const std::function<void(IDirect3DDevice8*)>& under) {
  IDirect3DDevice8* device = display_.device();
  // Setting the target makes the whole surface the viewport.
  if (back != nullptr && (under || (font_ && !lines.empty()))) {
    device->SetRenderTarget(back, depth);
  }
  if (under) under(device);
  if (!font_ || lines.empty()) return;
  const LONG width = static_cast<LONG>(display_.presentParameters().BackBufferWidth);
  // Leaves 6 pixels free on either side: 960 pixels at 10 per character give 94 columns.
  const auto columns = static_cast<std::size_t>(std::max<LONG>(1, (width - 12) / characterWidth_));
  device->BeginScene();
  LONG top = 4;
  for (const std::string& line : Wrapped(lines, columns)) {
    // A shadow one pixel down and right keeps the text readable on any picture.
    for (const auto& [offset, color] : {std::pair{LONG{1}, kShadow}, std::pair{LONG{0}, kText}}) {
      RECT rect{6 + offset, top + offset, 4096, top + offset + kLineHeight};
      font_->DrawTextA(line.c_str(), static_cast<INT>(line.size()), &rect, DT_SINGLELINE, color);
    }
    top += kLineHeight;
  }
  device->EndScene();
}
