#pragma once

// The D3DX 8 style utilities the show uses: vector, matrix and quaternion math in Direct3D's
// row-vector convention, the matrix stack, texture loading from memory and the font.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/d3d8_device.h"

struct D3DXVECTOR3 : D3DVECTOR {
  D3DXVECTOR3() = default;
  D3DXVECTOR3(float x_, float y_, float z_) : D3DVECTOR{x_, y_, z_} {}
};

struct D3DXVECTOR4 {
  float x = 0;
  float y = 0;
  float z = 0;
  float w = 0;
};

struct D3DXQUATERNION {
  float x = 0;
  float y = 0;
  float z = 0;
  float w = 1;
};

struct D3DXMATRIX : D3DMATRIX {
  D3DXMATRIX() : D3DMATRIX{} {}
  D3DXMATRIX(const D3DMATRIX& m) : D3DMATRIX(m) {}  // NOLINT: a plain widening, as in D3DX
};

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out);
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b);
D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z);
D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, float x, float y, float z);
D3DXMATRIX* D3DXMatrixRotationQuaternion(D3DXMATRIX* out, const D3DXQUATERNION* q);
D3DXMATRIX* D3DXMatrixLookAtRH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at,
                               const D3DXVECTOR3* up);
D3DXMATRIX* D3DXMatrixPerspectiveFovRH(D3DXMATRIX* out, float fovY, float aspect, float zNear,
                                       float zFar);
D3DXQUATERNION* D3DXQuaternionRotationAxis(D3DXQUATERNION* out, const D3DXVECTOR3* axis,
                                           float angle);
D3DXQUATERNION* D3DXQuaternionSlerp(D3DXQUATERNION* out, const D3DXQUATERNION* a,
                                    const D3DXQUATERNION* b, float t);
// A zero vector normalises to the zero vector.
D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v);
D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b);
float D3DXVec3Dot(const D3DXVECTOR3* a, const D3DXVECTOR3* b);
// (x, y, z, 1) × m.
D3DXVECTOR4* D3DXVec3Transform(D3DXVECTOR4* out, const D3DXVECTOR3* v, const D3DXMATRIX* m);
D3DXVECTOR4* D3DXVec4Transform(D3DXVECTOR4* out, const D3DXVECTOR4* v, const D3DXMATRIX* m);

class ID3DXMatrixStack : public RefCounted {
 public:
  virtual HRESULT Push() = 0;
  virtual HRESULT Pop() = 0;
  virtual HRESULT LoadIdentity() = 0;
  // The Local operations multiply their matrix in on the left: top = M × top.
  virtual HRESULT TranslateLocal(float x, float y, float z) = 0;
  virtual HRESULT MultMatrixLocal(const D3DXMATRIX* m) = 0;
  virtual HRESULT ScaleLocal(float x, float y, float z) = 0;
  virtual D3DXMATRIX* GetTop() = 0;
};

HRESULT D3DXCreateMatrixStack(DWORD flags, ID3DXMatrixStack** stack);

inline constexpr UINT D3DX_DEFAULT = 0xFFFFFFFFu;
inline constexpr DWORD D3DX_FILTER_NONE = 1;

// Adjusts the wishes in place to what the device can make: powers of two no larger than its
// limit (D3DX_DEFAULT sizes become 256), the levels of the chain (1 for render targets, the
// whole chain for 0 or D3DX_DEFAULT), and A8R8G8B8 or X8R8G8B8.
HRESULT D3DXCheckTextureRequirements(IDirect3DDevice8* device, UINT* width, UINT* height,
                                     UINT* levels, DWORD usage, D3DFORMAT* format, D3DPOOL pool);

// Reads BMP, PNG, JPEG and TGA files of at most 4096 × 4096 texels in all. Only
// D3DX_FILTER_NONE is offered: the image lies unscaled at the top left and the rest is
// transparent black. Levels below the first are box-filtered from the one above.
HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice8* device, const void* data, UINT size,
                                            UINT width, UINT height, UINT levels, DWORD usage,
                                            D3DFORMAT format, D3DPOOL pool, DWORD filter,
                                            DWORD mipFilter, D3DCOLOR colorKey, void* sourceInfo,
                                            void* palette, IDirect3DTexture8** texture);

// Ours, beside D3DX: D3DXCreateTextureFromFileInMemoryEx with sizes and levels by default and
// no filter, in two halves, so that pictures can be decoded on other threads than the device's.
// The picture holds every level of the texture, A8R8G8B8 texels in rows, the largest first.
struct D3DXTexturePicture {
  UINT width = 0;
  UINT height = 0;
  D3DFORMAT format = D3DFMT_UNKNOWN;
  std::vector<std::vector<std::uint32_t>> levels;
};
// The largest texture side the device makes; asked once, on the device's thread.
UINT D3DXMaxTextureSize(IDirect3DDevice8* device);
// Decodes the file into the picture of a texture of the format whose sides are at most maxSize;
// touches no device, so it runs on any thread. False where the loader fails on the file.
bool D3DXDecodeTexturePicture(const void* data, UINT size, UINT maxSize, D3DFORMAT format,
                              D3DCOLOR colorKey, D3DXTexturePicture* picture);
// Frees what the decoders keep for the calling thread; a thread of its own that has decoded
// pictures calls it before it ends.
void D3DXEndDecodingThread();
// Makes the texture of a decoded picture, as D3DXCreateTextureFromFileInMemoryEx makes it.
HRESULT D3DXCreateTextureFromPicture(IDirect3DDevice8* device, const D3DXTexturePicture& picture,
                                     DWORD usage, D3DPOOL pool, IDirect3DTexture8** texture);

inline constexpr LONG FW_NORMAL = 400;
inline constexpr LONG FW_BOLD = 700;
inline constexpr BYTE ANSI_CHARSET = 0;
inline constexpr BYTE EASTEUROPE_CHARSET = 238;
inline constexpr DWORD DT_SINGLELINE = 0x20;
inline constexpr DWORD DT_CALCRECT = 0x400;

struct LOGFONT {
  LONG lfHeight = 0;  // > 0: cell height in pixels; < 0: character height
  LONG lfWidth = 0;
  LONG lfEscapement = 0;
  LONG lfOrientation = 0;
  LONG lfWeight = 0;
  BYTE lfItalic = 0;
  BYTE lfUnderline = 0;
  BYTE lfStrikeOut = 0;
  BYTE lfCharSet = 0;  // EASTEUROPE_CHARSET: text is code page 1250, else 1252
  BYTE lfOutPrecision = 0;
  BYTE lfClipPrecision = 0;
  BYTE lfQuality = 0;
  BYTE lfPitchAndFamily = 0;
  char lfFaceName[32] = {};
};

class ID3DXFont : public RefCounted {
 public:
  // Single-line text at the rectangle's top left, clipped to it, anti-aliased, in the colour.
  // With DT_CALCRECT nothing is drawn and the rectangle's right and bottom are set to the
  // text's extent. Returns the text's height.
  virtual INT DrawTextA(const char* text, INT count, RECT* rect, DWORD format, D3DCOLOR color) = 0;
  // The file of the face that fontconfig chose for the font's name.
  virtual std::string FaceFile() const = 0;
};

HRESULT D3DXCreateFontIndirect(IDirect3DDevice8* device, const LOGFONT* font, ID3DXFont** out);
// Ours, not D3DX's: the same font without a device, for tools that lay text out without
// drawing it. It measures (DT_CALCRECT) as the device's font does and draws nothing.
HRESULT CreateMeasuringFont(const LOGFONT* font, ID3DXFont** out);
