#pragma once

#include "platform/d3d8.h"
#include "platform/gl/gl_api.h"

// The Direct3D object over OpenGL: capabilities, depth formats and devices, the same for every
// window system. Its displays and their modes are the subclass's: SDL's here, the browser's
// screen in a page.
class GlDirect3D : public IDirect3D8 {
 public:
  HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps) override;
  HRESULT CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT, D3DFORMAT,
                                 D3DFORMAT depthStencilFormat) override;
  HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviour,
                       D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice8** device) override;

 private:
  GLint maxTextureSize_ = 0;
};
