/*
 * Keeps a stack of transforms that starts with one identity matrix. Push duplicates the top, the
 * local operations change that copy, and Pop brings back the matrix beneath.
 */
#include <vector>

#include "platform/d3dx8.h"

namespace {

class MatrixStack final : public ID3DXMatrixStack {
 public:
  MatrixStack() : matrices_(1) { D3DXMatrixIdentity(&matrices_.back()); }

  HRESULT Push() override {
    matrices_.push_back(matrices_.back());
    return D3D_OK;
  }
  // The last matrix stays: the stack always has a top.
  HRESULT Pop() override {
    if (matrices_.size() == 1) return D3DERR_INVALIDCALL;
    matrices_.pop_back();
    return D3D_OK;
  }
  HRESULT LoadIdentity() override {
    D3DXMatrixIdentity(&matrices_.back());
    return D3D_OK;
  }
  HRESULT TranslateLocal(float x, float y, float z) override {
    D3DXMATRIX translation;
    return MultMatrixLocal(D3DXMatrixTranslation(&translation, x, y, z));
  }
  HRESULT MultMatrixLocal(const D3DXMATRIX* m) override {
    if (!m) return D3DERR_INVALIDCALL;
    // The new factor goes on the left, so it acts on points before the transforms already there.
    D3DXMatrixMultiply(&matrices_.back(), m, &matrices_.back());
    return D3D_OK;
  }
  HRESULT ScaleLocal(float x, float y, float z) override {
    D3DXMATRIX scaling;
    return MultMatrixLocal(D3DXMatrixScaling(&scaling, x, y, z));
  }
  // Points into the vector: a later Push may reallocate and leave it dangling.
  D3DXMATRIX* GetTop() override { return &matrices_.back(); }

 private:
  std::vector<D3DXMATRIX> matrices_;
};

}  // namespace

HRESULT D3DXCreateMatrixStack(DWORD, ID3DXMatrixStack** stack) {
  if (!stack) return D3DERR_INVALIDCALL;
  *stack = new MatrixStack;
  return D3D_OK;
}
