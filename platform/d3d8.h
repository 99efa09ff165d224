#pragma once

// The Direct3D 8 style entry: the Direct3D object, which names the adapters and their modes and
// makes devices. Drawing code includes platform/d3d8_device.h alone, so that it does not depend
// on this part.

#include "platform/d3d8_device.h"

class IDirect3D8 : public RefCounted {
 public:
  // Adapters are the displays of the window system, in its order.
  virtual UINT GetAdapterCount() = 0;
  virtual HRESULT GetAdapterIdentifier(UINT adapter, DWORD flags,
                                       D3DADAPTER_IDENTIFIER8* identifier) = 0;
  virtual UINT GetAdapterModeCount(UINT adapter) = 0;
  virtual HRESULT EnumAdapterModes(UINT adapter, UINT mode, D3DDISPLAYMODE* displayMode) = 0;
  virtual HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS8* caps) = 0;
  virtual HRESULT CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                         D3DFORMAT renderTargetFormat,
                                         D3DFORMAT depthStencilFormat) = 0;
  virtual HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focusWindow, DWORD behaviour,
                               D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice8** device) = 0;
};

// Returns none when the window system or OpenGL cannot be reached.
IDirect3D8* Direct3DCreate8(UINT sdkVersion);
