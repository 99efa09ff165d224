#pragma once

#include <string>
#include <vector>

#include "platform/d3d8_types.h"

// One selectable display mode, laid out as the device's display mode.
struct DisplayMode {
  UINT width = 0;
  UINT height = 0;
  UINT refreshRate = 0;  // 0: the adapter's default
  D3DFORMAT format = D3DFMT_UNKNOWN;
};

// What the mode dialog hands to the display: the adapter, the mode, and the adapter's modes in
// the order of the dialog's list.
struct ModeChoice {
  UINT adapter = 0;
  DisplayMode mode;
  std::vector<DisplayMode> modes;
};

// Bits per pixel of a display format as the mode list shows them; 0 for formats it does not
// know.
int BitsPerPixel(D3DFORMAT format);

// A line of the mode list: "800x600 - 32bpp - 85Hz".
std::string ModeLine(const DisplayMode& mode);
