/*
 * Works out byte offsets and vertex counts from Direct3D 8 format flags and primitive types, so
 * that vertex data can be located and measured.
 */
#pragma once

#include "platform/d3d8_types.h"

// Where the components of a flexible-vertex-format vertex lie; -1 for an absent one.
struct VertexLayout {
  DWORD fvf = 0;
  bool pretransformed = false;
  int positionSize = 3;
  int normal = -1;
  int diffuse = -1;
  int specular = -1;
  int texCoord = -1;
  int size = 0;

  static VertexLayout From(DWORD fvf) {
    VertexLayout layout;
    layout.fvf = fvf;
    int offset = 0;
    // The position kinds are values within a masked field, not independent flags, hence the
    // comparison.
    if ((fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW) {
      layout.pretransformed = true;
      layout.positionSize = 4;
    }
    // Components follow in the fixed order tested here, so each offset depends on those before it:
    // XYZ, normal, diffuse and one texture set give 0, 12, 24 and 28, size 36.
    offset += layout.positionSize * 4;
    if (fvf & D3DFVF_NORMAL) {
      layout.normal = offset;
      offset += 12;
    }
    if (fvf & D3DFVF_DIFFUSE) {
      layout.diffuse = offset;
      offset += 4;
    }
    if (fvf & D3DFVF_SPECULAR) {
      layout.specular = offset;
      offset += 4;
    }
    // Each set counts as two floats, 8 bytes; texCoord marks the first.
    const int sets = static_cast<int>((fvf & D3DFVF_TEXCOUNT_MASK) >> 8);
    if (sets > 0) layout.texCoord = offset;
    offset += sets * 8;
    layout.size = offset;
    return layout;
  }
};

// Vertices a draw of this many primitives reads; 0 for an unknown type.
inline UINT VertexCount(D3DPRIMITIVETYPE type, UINT primitives) {
  // Without this, strips and fans would report one or two vertices for an empty draw.
  if (primitives == 0) return 0;
  switch (type) {
    case D3DPT_POINTLIST:
      return primitives;
    case D3DPT_LINELIST:
      return primitives * 2;
    case D3DPT_LINESTRIP:
      return primitives + 1;
    case D3DPT_TRIANGLELIST:
      return primitives * 3;
    case D3DPT_TRIANGLESTRIP:
    case D3DPT_TRIANGLEFAN:
      return primitives + 2;
  }
  return 0;
}
