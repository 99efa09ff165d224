#pragma once

#include "platform/d3dx8.h"

// What every scene shares, and what one render of a scene hands its objects.

class Display;

// Reset to the identity at the start of every scene render; meshes build their world matrix on
// it and flares transform their centre by its top.
ID3DXMatrixStack& SceneMatrixStack();

// The square root of the largest float: the far plane without fog and the range of every light.
extern const float kMaxRange;

// A camera's axes, which flares turn to face it.
struct CameraBasis {
  D3DXVECTOR3 side{1, 0, 0};
  D3DXVECTOR3 vertical{0, 0, 1};
  D3DXVECTOR3 back{0, -1, 0};
};

// One render of a scene as its objects draw it; made afresh by every render, so scenes in two
// layers can take turns in one frame.
struct SceneFrame {
  float time;  // in the scene's frames
  Display& display;
  // True while a wireframe scene draws, so that materials leave the device's material alone.
  bool materialOverride;
  CameraBasis camera;  // the current camera's
};
