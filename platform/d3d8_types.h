/*
 * Fixes the widths, values and memory layouts that drawing code and the device exchange. The enums
 * are unscoped with DWORD beneath, so their values pass as plain state values without a cast.
 * Descriptors carry member defaults, so a declared one starts out zeroed or at a stated default.
 * D3DMATRIX has none, and a local one holds garbage until it is written.
 */
#pragma once

// The plain types and constants of the Direct3D 8 style interface that the show draws through.
// The numeric values are those of the original interface, so that values written in scripts and
// scene files (vertex formats, shade modes, wrap flags) keep their meaning.
//
// In this order: integer and result types with the result codes; rectangles, vectors, colours
// and matrices; formats, pools and creation flags; vertex formats and primitive types;
// transform, render and texture-stage states with their values; lights and materials; the
// viewport, display modes, adapters and capabilities; presentation parameters; surface
// descriptions and locked rectangles.

#include <cstdint>

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = std::uint32_t;
using ULONG = std::uint32_t;
using INT = std::int32_t;
using LONG = std::int32_t;
using BOOL = std::int32_t;
using HRESULT = std::int32_t;
using D3DCOLOR = std::uint32_t;

// GLib and others define these as macros with the same values; theirs then stand.
#ifndef TRUE
inline constexpr BOOL TRUE = 1;
#endif
#ifndef FALSE
inline constexpr BOOL FALSE = 0;
#endif

// Failure codes have the top bit set, so the cast to a signed HRESULT makes them negative:
// 0x8876086C becomes -2005530516.
inline constexpr HRESULT D3D_OK = 0;
inline constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
inline constexpr HRESULT D3DERR_OUTOFVIDEOMEMORY = static_cast<HRESULT>(0x8876017Cu);
// A lost device cannot be reset yet; D3DERR_DEVICENOTRESET below says that it now can.
inline constexpr HRESULT D3DERR_DEVICELOST = static_cast<HRESULT>(0x88760868u);
inline constexpr HRESULT D3DERR_DEVICENOTRESET = static_cast<HRESULT>(0x88760869u);
inline constexpr HRESULT D3DERR_NOTAVAILABLE = static_cast<HRESULT>(0x8876086Au);
inline constexpr HRESULT D3DERR_INVALIDCALL = static_cast<HRESULT>(0x8876086Cu);

// Tests the sign and not equality with D3D_OK, so a positive code also counts as success.
constexpr bool SUCCEEDED(HRESULT result) { return result >= 0; }
constexpr bool FAILED(HRESULT result) { return result < 0; }

// Each channel is cut to its low 8 bits, so 256 wraps to 0 and cannot spill into its neighbour.
// (255, 16, 32, 48) gives 0xFF102030.
constexpr D3DCOLOR D3DCOLOR_ARGB(DWORD a, DWORD r, DWORD g, DWORD b) {
  return ((a & 0xFF) << 24) | ((r & 0xFF) << 16) | ((g & 0xFF) << 8) | (b & 0xFF);
}

// Right and bottom are exclusive: width is right - left. Coordinates are signed and may lie off
// the target, so users clip them.
struct RECT {
  LONG left = 0;
  LONG top = 0;
  LONG right = 0;
  LONG bottom = 0;
};

struct D3DRECT {
  LONG x1 = 0;
  LONG y1 = 0;
  LONG x2 = 0;
  LONG y2 = 0;
};

struct D3DVECTOR {
  float x = 0;
  float y = 0;
  float z = 0;
};

// Float channels with alpha last, unlike the packed D3DCOLOR, which has alpha in its top byte.
struct D3DCOLORVALUE {
  float r = 0;
  float g = 0;
  float b = 0;
  float a = 0;
};

// Row-major, for row vectors: a point p is transformed as p × M.
struct D3DMATRIX {
  // Both views share the same 16 floats: _RC is m[R - 1][C - 1], so _41 is m[3][0]. The matrix
  // functions write through one view and read through the other.
  union {
    struct {
      float _11, _12, _13, _14;
      float _21, _22, _23, _24;
      float _31, _32, _33, _34;
      float _41, _42, _43, _44;
    };
    float m[4][4];
  };
};

// Colour names list the channels from the highest bits down, so A8R8G8B8 texels match
// D3DCOLOR_ARGB. Depth and index formats share the numbering.
enum D3DFORMAT : DWORD {
  D3DFMT_UNKNOWN = 0,
  D3DFMT_R8G8B8 = 20,
  D3DFMT_A8R8G8B8 = 21,
  D3DFMT_X8R8G8B8 = 22,
  D3DFMT_R5G6B5 = 23,
  D3DFMT_X1R5G5B5 = 24,
  D3DFMT_A1R5G5B5 = 25,
  D3DFMT_A4R4G4B4 = 26,
  D3DFMT_D16_LOCKABLE = 70,
  D3DFMT_D32 = 71,
  D3DFMT_D15S1 = 73,
  D3DFMT_D24S8 = 75,
  D3DFMT_D24X8 = 77,
  D3DFMT_D24X4S4 = 79,
  D3DFMT_D16 = 80,
  D3DFMT_INDEX16 = 101,
  D3DFMT_INDEX32 = 102,
};

enum D3DDEVTYPE : DWORD { D3DDEVTYPE_HAL = 1 };
enum D3DPOOL : DWORD { D3DPOOL_DEFAULT = 0, D3DPOOL_MANAGED = 1 };
enum D3DMULTISAMPLE_TYPE : DWORD { D3DMULTISAMPLE_NONE = 0 };
enum D3DSWAPEFFECT : DWORD { D3DSWAPEFFECT_DISCARD = 1 };

inline constexpr UINT D3DADAPTER_DEFAULT = 0;

// The three vertex processing flags are alternatives, though each has a bit of its own.
inline constexpr DWORD D3DCREATE_SOFTWARE_VERTEXPROCESSING = 0x20;
inline constexpr DWORD D3DCREATE_HARDWARE_VERTEXPROCESSING = 0x40;
inline constexpr DWORD D3DCREATE_MIXED_VERTEXPROCESSING = 0x80;

// ONE to FOUR are single bits so that D3DCAPS8::PresentationIntervals can hold a set of them:
// THREE is 0x4, not 3. DEFAULT is 0 and cannot be tested with &.
inline constexpr UINT D3DPRESENT_INTERVAL_DEFAULT = 0;
inline constexpr UINT D3DPRESENT_INTERVAL_ONE = 0x1;
inline constexpr UINT D3DPRESENT_INTERVAL_TWO = 0x2;
inline constexpr UINT D3DPRESENT_INTERVAL_THREE = 0x4;
inline constexpr UINT D3DPRESENT_INTERVAL_FOUR = 0x8;
inline constexpr UINT D3DPRESENT_INTERVAL_IMMEDIATE = 0x80000000u;

// A restriction, not an ability: when set, texture sizes must be powers of two.
inline constexpr DWORD D3DPTEXTURECAPS_POW2 = 0x2;

inline constexpr DWORD D3DUSAGE_RENDERTARGET = 0x1;
inline constexpr DWORD D3DUSAGE_DEPTHSTENCIL = 0x2;
inline constexpr DWORD D3DUSAGE_WRITEONLY = 0x8;
inline constexpr DWORD D3DUSAGE_SOFTWAREPROCESSING = 0x10;

inline constexpr DWORD D3DLOCK_READONLY = 0x10;
inline constexpr DWORD D3DLOCK_DISCARD = 0x2000;

inline constexpr DWORD D3DCLEAR_TARGET = 0x1;
inline constexpr DWORD D3DCLEAR_ZBUFFER = 0x2;
inline constexpr DWORD D3DCLEAR_STENCIL = 0x4;

// Flexible vertex format bits, in the order the components lie in a vertex.
inline constexpr DWORD D3DFVF_XYZ = 0x002;
// Already transformed to screen space, with 1/w as a fourth float.
inline constexpr DWORD D3DFVF_XYZRHW = 0x004;
// The position bits form one field: mask first, then compare with a whole value.
inline constexpr DWORD D3DFVF_POSITION_MASK = 0x00E;
inline constexpr DWORD D3DFVF_NORMAL = 0x010;
inline constexpr DWORD D3DFVF_DIFFUSE = 0x040;
inline constexpr DWORD D3DFVF_SPECULAR = 0x080;
inline constexpr DWORD D3DFVF_TEX1 = 0x100;
// The number of texture coordinate sets, held in bits 8 to 11. For example, 0x112 is XYZ, a normal
// and one set: 12 + 12 + 8 = 32 bytes with two-float coordinates.
inline constexpr DWORD D3DFVF_TEXCOUNT_MASK = 0xF00;

// Strips and fans share vertices: 10 triangles take 12 vertices there and 30 in a list.
enum D3DPRIMITIVETYPE : DWORD {
  D3DPT_POINTLIST = 1,
  D3DPT_LINELIST = 2,
  D3DPT_LINESTRIP = 3,
  D3DPT_TRIANGLELIST = 4,
  D3DPT_TRIANGLESTRIP = 5,
  D3DPT_TRIANGLEFAN = 6,
};

// The values are sparse, so they do not serve as indices into a small array.
enum D3DTRANSFORMSTATETYPE : DWORD {
  D3DTS_VIEW = 2,
  D3DTS_PROJECTION = 3,
  D3DTS_WORLD = 256,
};

enum D3DRENDERSTATETYPE : DWORD {
  D3DRS_ZENABLE = 7,
  D3DRS_FILLMODE = 8,
  D3DRS_SHADEMODE = 9,
  D3DRS_ZWRITEENABLE = 14,
  D3DRS_ALPHATESTENABLE = 15,
  D3DRS_SRCBLEND = 19,
  D3DRS_DESTBLEND = 20,
  D3DRS_CULLMODE = 22,
  D3DRS_ZFUNC = 23,
  D3DRS_ALPHAREF = 24,
  D3DRS_ALPHAFUNC = 25,
  D3DRS_DITHERENABLE = 26,
  D3DRS_ALPHABLENDENABLE = 27,
  D3DRS_FOGENABLE = 28,
  D3DRS_SPECULARENABLE = 29,
  D3DRS_FOGCOLOR = 34,
  D3DRS_FOGTABLEMODE = 35,
  // FOGSTART, FOGEND and FOGDENSITY carry the bits of a float in their DWORD: 1.0f is passed as
  // 0x3F800000, not as 1.
  D3DRS_FOGSTART = 36,
  D3DRS_FOGEND = 37,
  D3DRS_FOGDENSITY = 38,
  D3DRS_WRAP0 = 128,
  D3DRS_LIGHTING = 137,
  D3DRS_AMBIENT = 139,
  D3DRS_FOGVERTEXMODE = 140,
};

enum D3DTEXTURESTAGESTATETYPE : DWORD {
  D3DTSS_MAGFILTER = 16,
  D3DTSS_MINFILTER = 17,
  D3DTSS_MIPFILTER = 18,
};

enum D3DTEXTUREFILTERTYPE : DWORD { D3DTEXF_NONE = 0, D3DTEXF_POINT = 1, D3DTEXF_LINEAR = 2 };
enum D3DZBUFFERTYPE : DWORD { D3DZB_FALSE = 0, D3DZB_TRUE = 1 };
enum D3DFILLMODE : DWORD { D3DFILL_WIREFRAME = 2, D3DFILL_SOLID = 3 };
enum D3DSHADEMODE : DWORD { D3DSHADE_GOURAUD = 2, D3DSHADE_PHONG = 3 };
// Names the winding that is dropped, not the one that is kept. Zero is not a valid value.
enum D3DCULL : DWORD { D3DCULL_NONE = 1, D3DCULL_CW = 2, D3DCULL_CCW = 3 };
enum D3DFOGMODE : DWORD { D3DFOG_NONE = 0, D3DFOG_EXP = 1, D3DFOG_EXP2 = 2, D3DFOG_LINEAR = 3 };

// The new value is on the left: LESSEQUAL passes when new <= stored. Value minus 1 is a bit set of
// less (1), equal (2) and greater (4), so LESSEQUAL is 1 + 2 + 1 = 4.
enum D3DCMPFUNC : DWORD {
  D3DCMP_NEVER = 1,
  D3DCMP_LESS = 2,
  D3DCMP_EQUAL = 3,
  D3DCMP_LESSEQUAL = 4,
  D3DCMP_GREATER = 5,
  D3DCMP_NOTEQUAL = 6,
  D3DCMP_GREATEREQUAL = 7,
  D3DCMP_ALWAYS = 8,
};

enum D3DBLEND : DWORD {
  D3DBLEND_ZERO = 1,
  D3DBLEND_ONE = 2,
  D3DBLEND_SRCCOLOR = 3,
  D3DBLEND_INVSRCCOLOR = 4,
  D3DBLEND_SRCALPHA = 5,
  D3DBLEND_INVSRCALPHA = 6,
  D3DBLEND_DESTALPHA = 7,
  D3DBLEND_INVDESTALPHA = 8,
  D3DBLEND_DESTCOLOR = 9,
  D3DBLEND_INVDESTCOLOR = 10,
};

// Bits to be combined in the value of D3DRS_WRAP0.
inline constexpr DWORD D3DWRAP_U = 0x1;
inline constexpr DWORD D3DWRAP_V = 0x2;

enum D3DLIGHTTYPE : DWORD { D3DLIGHT_POINT = 1, D3DLIGHT_SPOT = 2, D3DLIGHT_DIRECTIONAL = 3 };

struct D3DLIGHT8 {
  D3DLIGHTTYPE Type = D3DLIGHT_POINT;
  D3DCOLORVALUE Diffuse;
  D3DCOLORVALUE Specular;
  D3DCOLORVALUE Ambient;
  D3DVECTOR Position;
  D3DVECTOR Direction;
  float Range = 0;
  float Falloff = 0;
  // Brightness is divided by A0 + A1·d + A2·d². With 1, 0 and 0.25, a distance of 2 halves it. All
  // three start at 0, so a point or spot light must set at least one.
  float Attenuation0 = 0;
  float Attenuation1 = 0;
  float Attenuation2 = 0;
  float Theta = 0;  // inner cone, full angle in radians
  float Phi = 0;    // outer cone, full angle in radians
};

struct D3DMATERIAL8 {
  D3DCOLORVALUE Diffuse;
  D3DCOLORVALUE Ambient;
  D3DCOLORVALUE Specular;
  D3DCOLORVALUE Emissive;
  float Power = 0;
};

// Starts with no area but the full depth range, so the size must be filled in.
struct D3DVIEWPORT8 {
  DWORD X = 0;
  DWORD Y = 0;
  DWORD Width = 0;
  DWORD Height = 0;
  float MinZ = 0;
  float MaxZ = 1;
};

struct D3DDISPLAYMODE {
  UINT Width = 0;
  UINT Height = 0;
  UINT RefreshRate = 0;
  D3DFORMAT Format = D3DFMT_UNKNOWN;
};

// Names must fit in 511 characters to keep the terminating zero.
struct D3DADAPTER_IDENTIFIER8 {
  char Driver[512] = {};
  char Description[512] = {};
};

struct D3DCAPS8 {
  D3DDEVTYPE DeviceType = D3DDEVTYPE_HAL;
  UINT AdapterOrdinal = 0;
  DWORD PresentationIntervals = 0;
  DWORD TextureCaps = 0;
  DWORD MaxTextureWidth = 0;
  DWORD MaxTextureHeight = 0;
  DWORD MaxActiveLights = 0;
};

class NativeWindow;
using HWND = NativeWindow*;

struct D3DPRESENT_PARAMETERS {
  UINT BackBufferWidth = 0;
  UINT BackBufferHeight = 0;
  D3DFORMAT BackBufferFormat = D3DFMT_UNKNOWN;
  UINT BackBufferCount = 0;
  D3DMULTISAMPLE_TYPE MultiSampleType = D3DMULTISAMPLE_NONE;
  D3DSWAPEFFECT SwapEffect = D3DSWAPEFFECT_DISCARD;
  HWND hDeviceWindow = nullptr;
  BOOL Windowed = FALSE;
  // AutoDepthStencilFormat counts only when this is set.
  BOOL EnableAutoDepthStencil = FALSE;
  D3DFORMAT AutoDepthStencilFormat = D3DFMT_UNKNOWN;
  DWORD Flags = 0;
  UINT FullScreen_RefreshRateInHz = 0;
  UINT FullScreen_PresentationInterval = 0;
};

struct D3DSURFACE_DESC {
  D3DFORMAT Format = D3DFMT_UNKNOWN;
  DWORD Usage = 0;
  D3DPOOL Pool = D3DPOOL_DEFAULT;
  // Unsigned, while RECT is signed: widen both to 64 bits before comparing, as the font's clipping
  // does.
  UINT Width = 0;
  UINT Height = 0;
};

struct D3DLOCKED_RECT {
  // Bytes from one row to the next, which may exceed the width times the texel size: row y starts
  // at pBits + y * Pitch.
  INT Pitch = 0;
  void* pBits = nullptr;
};
