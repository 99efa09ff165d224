/*
 * Provides a Direct3D 8 device that draws nothing, for code that needs a device to be present and
 * buffers it can fill. Scene, state and draw calls report success and drop their arguments. Vertex
 * and index buffers are real memory that can be locked, written and read back. Calls that would
 * have to hand out a texture or a surface fail, so code running on this device must cope with
 * having neither.
 */
#include "tools/scene_builder/null_device.h"

#include <vector>

namespace {

// The bytes of a vertex or an index buffer.
template <class Interface>
class MemoryBuffer final : public Interface {
 public:
  // The bytes start at zero, and the vector keeps this size for the buffer's whole life.
  explicit MemoryBuffer(UINT length) : bytes_(length) {}
  HRESULT Lock(UINT offset, UINT size, BYTE** data, DWORD /*flags*/) override {
    // Compares size with what is left after offset, because offset + size could wrap around in 32
    // bits. In a buffer of 100 bytes, offset 96 with size 4 passes and size 8 is refused, leaving
    // *data untouched. A size of 0 passes at any offset up to the length.
    if (offset > bytes_.size() || size > bytes_.size() - offset) return D3DERR_INVALIDCALL;
    *data = bytes_.data() + offset;
    return D3D_OK;
  }
  // Nothing to copy back: Lock gives out the storage itself, so what was written is there at the
  // next Lock.
  HRESULT Unlock() override { return D3D_OK; }

 private:
  std::vector<BYTE> bytes_;
};

class NullDevice final : public IDirect3DDevice8 {
 public:
  // The device never counts as lost, so a caller that polls this has no cause to Reset it.
  HRESULT TestCooperativeLevel() override { return D3D_OK; }
  HRESULT Reset(D3DPRESENT_PARAMETERS*) override { return D3D_OK; }
  HRESULT BeginScene() override { return D3D_OK; }
  HRESULT EndScene() override { return D3D_OK; }
  HRESULT Present(const RECT*, const RECT*, HWND, const void*) override { return D3D_OK; }
  HRESULT Clear(DWORD, const D3DRECT*, DWORD, D3DCOLOR, float, DWORD) override { return D3D_OK; }
  HRESULT SetRenderTarget(IDirect3DSurface8*, IDirect3DSurface8*) override { return D3D_OK; }
  // There is no surface to give. The out pointer is not written here or in the other failing
  // calls, so the result must be checked before the pointer is used.
  HRESULT GetRenderTarget(IDirect3DSurface8**) override { return D3DERR_INVALIDCALL; }
  HRESULT GetDepthStencilSurface(IDirect3DSurface8**) override { return D3DERR_INVALIDCALL; }
  HRESULT SetViewport(const D3DVIEWPORT8*) override { return D3D_OK; }
  HRESULT SetRenderState(D3DRENDERSTATETYPE, DWORD) override { return D3D_OK; }
  HRESULT SetTextureStageState(DWORD, D3DTEXTURESTAGESTATETYPE, DWORD) override { return D3D_OK; }
  HRESULT SetTexture(DWORD, IDirect3DTexture8*) override { return D3D_OK; }
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE, const D3DMATRIX*) override { return D3D_OK; }
  HRESULT SetLight(DWORD, const D3DLIGHT8*) override { return D3D_OK; }
  HRESULT LightEnable(DWORD, BOOL) override { return D3D_OK; }
  HRESULT SetMaterial(const D3DMATERIAL8*) override { return D3D_OK; }
  HRESULT SetVertexShader(DWORD) override { return D3D_OK; }
  HRESULT SetStreamSource(UINT, IDirect3DVertexBuffer8*, UINT) override { return D3D_OK; }
  HRESULT SetIndices(IDirect3DIndexBuffer8*, UINT) override { return D3D_OK; }
  // Success says nothing about the arguments: a draw with a wrong count or with no stream set
  // returns D3D_OK as well.
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE, UINT, UINT) override { return D3D_OK; }
  HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE, UINT, UINT, UINT, UINT) override { return D3D_OK; }
  HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE, UINT, const void*, UINT) override { return D3D_OK; }
  HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE, UINT, UINT, UINT, const void*, D3DFORMAT,
                                 const void*, UINT) override {
    return D3D_OK;
  }
  HRESULT CreateTexture(UINT, UINT, UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DTexture8**) override {
    return D3DERR_INVALIDCALL;
  }
  HRESULT CreateDepthStencilSurface(UINT, UINT, D3DFORMAT, D3DMULTISAMPLE_TYPE,
                                    IDirect3DSurface8**) override {
    return D3DERR_INVALIDCALL;
  }
  // Only the length, in bytes, matters; usage, vertex format and pool are ignored, so any vertex
  // layout can be stored.
  HRESULT CreateVertexBuffer(UINT length, DWORD, DWORD, D3DPOOL,
                             IDirect3DVertexBuffer8** buffer) override {
    *buffer = new MemoryBuffer<IDirect3DVertexBuffer8>(length);
    return D3D_OK;
  }
  // The index format is ignored as well, so the length must already allow for the index size: 12
  // triangles of 16-bit indices need 72 bytes.
  HRESULT CreateIndexBuffer(UINT length, DWORD, D3DFORMAT, D3DPOOL,
                            IDirect3DIndexBuffer8** buffer) override {
    *buffer = new MemoryBuffer<IDirect3DIndexBuffer8>(length);
    return D3D_OK;
  }
};

}  // namespace

Ref<IDirect3DDevice8> MakeNullDevice() { return Ref<IDirect3DDevice8>(new NullDevice); }
