#pragma once

#include <array>
#include <initializer_list>
#include <map>

#include "platform/d3d8_types.h"
#include "platform/gl/fixed_function.h"
#include "platform/gl/gl_api.h"
#include "platform/gl/vertex_layout.h"

// The device's drawing state as Direct3D's values: render states, stage 0's filters,
// transforms, lights and material. Fixed-function states go into the program's uniform block,
// the others straight into OpenGL, each only when its value changes.
class PipelineState {
 public:
  PipelineState();
  ~PipelineState();
  PipelineState(const PipelineState&) = delete;
  PipelineState& operator=(const PipelineState&) = delete;

  // Direct3D's documented defaults; the depth test is on when there is an automatic depth buffer.
  void RestoreDefaults(bool autoDepth);
  // Puts OpenGL back in line with the stored values after someone else changed it.
  void Reapply(std::initializer_list<D3DRENDERSTATETYPE> states);

  HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value);
  HRESULT SetSamplerState(D3DTEXTURESTAGESTATETYPE state, DWORD value);
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix);
  HRESULT SetLight(DWORD index, const D3DLIGHT8* light);
  HRESULT LightEnable(DWORD index, BOOL enable);
  HRESULT SetMaterial(const D3DMATERIAL8* material);
  // alphaOne: the texture's alpha reads as one in the shader (a texture without alpha, where the
  // texture itself does not make it so).
  void SetTextured(bool textured, bool alphaOne);
  bool wireframe() const { return renderStates_[D3DRS_FILLMODE] == D3DFILL_WIREFRAME; }
  void SetVertexLayout(const VertexLayout& layout);
  void SetViewport(const D3DVIEWPORT8& viewport);

  // Brings the uniform block up to date before a draw.
  void Flush(const FixedFunctionProgram& program);
  const FixedFunctionBlock& block() const { return block_; }
  // The program's uniforms were overwritten: upload them again before the next draw.
  void Invalidate() { blockDirty_ = true; }
  GLuint sampler() const { return sampler_; }

 private:
  void ApplyRenderState(D3DRENDERSTATETYPE state);
  void ApplySampler();
  void UpdateTransforms();
  void UpdateLights();

  std::array<DWORD, 256> renderStates_{};
  std::array<DWORD, 3> samplerStates_{};  // MAGFILTER, MINFILTER, MIPFILTER of stage 0
  GLuint sampler_ = 0;
  D3DMATRIX world_{};
  D3DMATRIX view_{};
  D3DMATRIX projection_{};
  struct LightSlot {
    D3DLIGHT8 light;
    bool enabled = false;
  };
  std::map<DWORD, LightSlot> lights_;
  FixedFunctionBlock block_{};
  bool blockDirty_ = true;
  bool transformsDirty_ = true;
  bool lightsDirty_ = true;
};
