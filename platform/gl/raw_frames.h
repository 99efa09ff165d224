#pragma once

#include <functional>
#include <span>

#include "platform/d3d8_types.h"

// The reference side of the platform benchmark: frames drawn with hand-written OpenGL calls, in a
// context of their own on a hidden window, with the device's generated fixed-function program
// and a framebuffer of the back buffer's kind, so that the difference from the same frames drawn
// through the device is what the Direct3D-style layer adds: state tracking, vertex uploads and
// draw validation.

// The vertices both sides draw: pretransformed and coloured (D3DFVF_XYZRHW | D3DFVF_DIFFUSE),
// and placed in the world with a normal and texture coordinates (D3DFVF_XYZ | D3DFVF_NORMAL |
// D3DFVF_TEX1).
struct RawColorVertex {
  float x, y, z, rhw;
  D3DCOLOR color;
};
struct RawSceneVertex {
  float x, y, z, nx, ny, nz, u, v;
};

// Each call that returns true is followed by one frame, finished (glFinish) before the next call.
using NextRawFrame = std::function<bool()>;

// Strips of four vertices each on a target of width × height, streamed through one buffer as the
// device streams DrawPrimitiveUP. False, drawing nothing, when no context can be made.
bool DrawRawQuads(UINT width, UINT height, std::span<const RawColorVertex> quads,
                  const NextRawFrame& nextFrame);

// An indexed triangle list drawn draws times a frame, with depth, clockwise triangles culled,
// the projection given, lit by a white point light at the eye (range 100, constant attenuation
// 1) on a diffuse material of (1, 0.5, 0.25). False when no context can be made.
bool DrawRawIndexed(UINT width, UINT height, std::span<const RawSceneVertex> vertices,
                    std::span<const WORD> indices, int draws, const D3DMATRIX& projection,
                    const NextRawFrame& nextFrame);

// Waits until OpenGL has done all it was handed in the current context, so that a frame drawn
// through the device is timed whole.
void FinishRawDrawing();
