#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/d3d8.h"
#include "platform/window.h"

// A hidden window with a device whose back buffer is small enough to check pixel by pixel.
class DeviceTest : public ::testing::Test {
 protected:
  static constexpr UINT kWidth = 64;
  static constexpr UINT kHeight = 48;

  void SetUp() override;
  void TearDown() override;

  D3DPRESENT_PARAMETERS Parameters() const;
  // The pixels of a colour surface, top row first, as A8R8G8B8.
  std::vector<std::uint32_t> Read(IDirect3DSurface8* surface) const;
  std::vector<std::uint32_t> ReadBackBuffer() const;
  std::uint32_t Pixel(int x, int y) const { return ReadBackBuffer()[y * kWidth + x]; }
  void ClearBackBuffer(D3DCOLOR color) const;

  // Pre-transformed rectangle from (x0, y0) to (x1, y1) as a triangle strip.
  void DrawRect(float x0, float y0, float x1, float y1, D3DCOLOR color, float rhw = 1.0f) const;

  std::unique_ptr<NativeWindow> window_;
  Ref<IDirect3D8> direct3d_;
  Ref<IDirect3DDevice8> device_;
};

struct ColorVertex {
  float x, y, z, rhw;
  D3DCOLOR color;
};
inline constexpr DWORD kColorVertexFormat = D3DFVF_XYZRHW | D3DFVF_DIFFUSE;

struct TexturedVertex {
  float x, y, z, rhw;
  D3DCOLOR color;
  float u, v;
};
inline constexpr DWORD kTexturedVertexFormat = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// A vertex of the scene's kind: position, normal, texture coordinates.
struct SceneVertex {
  float x, y, z, nx, ny, nz, u, v;
};
inline constexpr DWORD kSceneVertexFormat = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;

// Channels of a pixel, for comparisons with a tolerance.
inline int Red(std::uint32_t pixel) { return (pixel >> 16) & 0xFF; }
inline int Green(std::uint32_t pixel) { return (pixel >> 8) & 0xFF; }
inline int Blue(std::uint32_t pixel) { return pixel & 0xFF; }
inline int Alpha(std::uint32_t pixel) { return pixel >> 24; }
