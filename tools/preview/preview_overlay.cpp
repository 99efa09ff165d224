#include "tools/preview/preview_overlay.h"

#include <cstring>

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
}

void PreviewOverlay::Draw(IDirect3DSurface8* back, IDirect3DSurface8* depth,
                          const std::vector<std::string>& lines) {
  IDirect3DDevice8* device = display_.device();
  if (!font_ || lines.empty()) return;
  // Setting the target makes the whole surface the viewport.
  if (back != nullptr) device->SetRenderTarget(back, depth);
  device->BeginScene();
  LONG top = 4;
  for (const std::string& line : lines) {
    // A shadow one pixel down and right keeps the text readable on any picture.
    for (const auto& [offset, color] : {std::pair{LONG{1}, kShadow}, std::pair{LONG{0}, kText}}) {
      RECT rect{6 + offset, top + offset, 4096, top + offset + kLineHeight};
      font_->DrawTextA(line.c_str(), static_cast<INT>(line.size()), &rect, DT_SINGLELINE, color);
    }
    top += kLineHeight;
  }
  device->EndScene();
}
