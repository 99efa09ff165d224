#pragma once

#include "platform/d3d8_types.h"
#include "platform/gl/gl_dialect.h"

// Colour formats textures and render targets can have here; everything is stored as 32-bit
// texels in memory order B, G, R, A, the layout of D3DFMT_A8R8G8B8.
inline bool IsTextureFormat(D3DFORMAT format) {
  return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8;
}

// The depth formats framebuffer objects offer; 0 for any other.
inline GLenum DepthFormatInternal(D3DFORMAT format) {
  switch (format) {
    case D3DFMT_D24S8:
      return GL_DEPTH24_STENCIL8;
    case D3DFMT_D24X8:
      return GL_DEPTH_COMPONENT24;
    case D3DFMT_D16:
      return GL_DEPTH_COMPONENT16;
    case D3DFMT_D32:
      return gl_dialect::Depth32Format();
    default:
      return 0;
  }
}

inline bool HasStencil(D3DFORMAT format) { return format == D3DFMT_D24S8; }

// A D3DCOLOR (A8R8G8B8) as red, green, blue and alpha from 0 to 1.
inline void ColorToFloats(D3DCOLOR color, float out[4]) {
  out[0] = static_cast<float>((color >> 16) & 0xFF) / 255.0f;
  out[1] = static_cast<float>((color >> 8) & 0xFF) / 255.0f;
  out[2] = static_cast<float>(color & 0xFF) / 255.0f;
  out[3] = static_cast<float>(color >> 24) / 255.0f;
}
