/*
 * Turns a display mode into the text shown for it, with the colour depth looked up from its
 * format.
 */
#include "stage/mode_choice.h"

#include <cstdio>

int BitsPerPixel(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_R8G8B8:
      return 24;
    case D3DFMT_A8R8G8B8:
    case D3DFMT_X8R8G8B8:
      return 32;
    case D3DFMT_R5G6B5:
      return 16;
    // Only the 15 colour bits count here, not the sixteenth bit, whether it is alpha or unused.
    case D3DFMT_X1R5G5B5:
    case D3DFMT_A1R5G5B5:
      return 15;
    default:
      return 0;
  }
}

std::string ModeLine(const DisplayMode& mode) {
  char line[128];
  std::snprintf(line, sizeof line, "%ix%i - %ibpp - %iHz", static_cast<int>(mode.width),
                static_cast<int>(mode.height), BitsPerPixel(mode.format),
                static_cast<int>(mode.refreshRate));
  return line;
}
