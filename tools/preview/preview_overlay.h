#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/d3dx8.h"
#include "stage/display.h"

// A few lines of text in the top-left corner of the back buffer, over the show's picture: the
// preview's state and the problems of its show. A line wider than the back buffer is wrapped
// at blanks, its further lines indented.
class PreviewOverlay {
 public:
  explicit PreviewOverlay(Display& display);

  // Draws the lines into the back buffer (whole, not the show's band), between a BeginScene and
  // an EndScene of its own; without a back buffer, into the device's current target.
  // under, when given, draws first into the same target (the timeline strip).
  void Draw(IDirect3DSurface8* back, IDirect3DSurface8* depth,
            const std::vector<std::string>& lines,
            const std::function<void(IDirect3DDevice8*)>& under = {});

  // The lines as they fit in columns characters.
  static std::vector<std::string> Wrapped(const std::vector<std::string>& lines,
                                          std::size_t columns);

 private:
  Display& display_;
  Ref<ID3DXFont> font_;
  LONG characterWidth_ = 10;  // of the monospaced face
};
