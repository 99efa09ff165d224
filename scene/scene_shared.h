#pragma once

#include "platform/d3dx8.h"

// State that every scene shares; each scene render sets it up before use, so scenes in two
// layers can take turns in one frame.

// Reset to the identity at the start of every scene render; meshes build their world matrix on
// it and flares transform their centre by its top.
ID3DXMatrixStack& SceneMatrixStack();

// The square root of the largest float: the far plane without fog and the range of every light.
extern const float kMaxRange;

// True while a wireframe scene draws, so that materials leave the device's material alone.
extern bool materialOverride;

// The current camera's axes, which flares turn to face it.
struct CameraBasis {
  D3DXVECTOR3 side{1, 0, 0};
  D3DXVECTOR3 vertical{0, 0, 1};
  D3DXVECTOR3 back{0, -1, 0};
};
extern CameraBasis cameraBasis;
