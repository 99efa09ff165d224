#pragma once

#include <cstdint>
#include <span>

#include "base/assertion.h"
#include "platform/d3d8_device.h"

// Vertices already in screen space (D3DFVF_XYZRHW: pixels, depth and reciprocal w), as the
// fades, grids, pictures, deformed targets and the loading bar draw them straight from memory.
// Each type carries its vertex format, so a draw cannot pair a type with another's.

// A flat-coloured vertex: grids and the loading bar.
struct ColoredScreenVertex {
  static constexpr DWORD kFormat = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;
  float x, y, z, rhw;
  D3DCOLOR color;
};

// A textured vertex: pictures and deformed render targets.
struct TexturedScreenVertex {
  static constexpr DWORD kFormat = D3DFVF_XYZRHW | D3DFVF_TEX1;
  float x, y, z, rhw, u, v;
};

// A coloured, textured vertex: the fade, whose one-texel texture carries the opacity.
struct ColoredTexturedScreenVertex {
  static constexpr DWORD kFormat = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
  float x, y, z, rhw;
  D3DCOLOR color;
  float u, v;
};

// Draws primitives of these vertices from memory, in the vertex type's format.
template <class Vertex>
void DrawScreenVertices(IDirect3DDevice8* device, D3DPRIMITIVETYPE type, UINT primitives,
                        std::span<const Vertex> vertices) {
  device->SetVertexShader(Vertex::kFormat);
  device->DrawPrimitiveUP(type, primitives, vertices.data(), sizeof(Vertex));
}

// Draws triangles of 16-bit indices into these vertices, from memory; such indices reach 65536
// vertices at most.
template <class Vertex>
void DrawIndexedScreenVertices(IDirect3DDevice8* device, std::span<const Vertex> vertices,
                               std::span<const std::uint16_t> indices) {
  DEMO_ASSERT(vertices.size() <= 65536 && indices.size() % 3 == 0);
  device->SetVertexShader(Vertex::kFormat);
  device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(vertices.size()),
                                 static_cast<UINT>(indices.size() / 3), indices.data(),
                                 D3DFMT_INDEX16, vertices.data(), sizeof(Vertex));
}
