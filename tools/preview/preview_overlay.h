#pragma once

#include <string>
#include <vector>

#include "platform/d3dx8.h"
#include "stage/display.h"

// A few lines of text in the top-left corner of the back buffer, over the show's picture: the
// preview's state and the last build's error.
class PreviewOverlay {
 public:
  explicit PreviewOverlay(Display& display);

  // Draws the lines into the back buffer (whole, not the show's band), between a BeginScene and
  // an EndScene of its own; without a back buffer, into the device's current target.
  void Draw(IDirect3DSurface8* back, IDirect3DSurface8* depth,
            const std::vector<std::string>& lines);

 private:
  Display& display_;
  Ref<ID3DXFont> font_;
};
