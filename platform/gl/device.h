#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "platform/d3d8_device.h"
#include "platform/gl/fixed_function.h"
#include "platform/gl/gl_context.h"
#include "platform/gl/gl_window.h"
#include "platform/gl/pipeline_state.h"
#include "platform/gl/resources.h"
#include "platform/gl/retrace_pacer.h"
#include "platform/gl/stream_buffer.h"
#include "platform/gl/vertex_layout.h"

// The device over OpenGL 3.3. Every render target, the back buffer included, is a texture drawn
// through one framebuffer object with Direct3D's orientation (row 0 at the top, texture v = 0 at
// row 0); Present copies the back buffer to the window upside down, as OpenGL shows it.
class GlDevice final : public IDirect3DDevice8 {
 public:
  static HRESULT Create(GlWindow* window, const D3DPRESENT_PARAMETERS& parameters,
                        IDirect3DDevice8** device);

  HRESULT TestCooperativeLevel() override;
  HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) override;
  HRESULT BeginScene() override;
  HRESULT EndScene() override;
  HRESULT Present(const RECT* source, const RECT* destination, HWND window,
                  const void* dirtyRegion) override;
  HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                DWORD stencil) override;

  HRESULT SetRenderTarget(IDirect3DSurface8* color, IDirect3DSurface8* depth) override;
  HRESULT GetRenderTarget(IDirect3DSurface8** color) override;
  HRESULT GetDepthStencilSurface(IDirect3DSurface8** depth) override;
  HRESULT SetViewport(const D3DVIEWPORT8* viewport) override;

  HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
  HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value) override;
  HRESULT SetTexture(DWORD stage, IDirect3DTexture8* texture) override;
  HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
  HRESULT SetLight(DWORD index, const D3DLIGHT8* light) override;
  HRESULT LightEnable(DWORD index, BOOL enable) override;
  HRESULT SetMaterial(const D3DMATERIAL8* material) override;

  HRESULT SetVertexShader(DWORD fvf) override;
  HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) override;
  HRESULT SetIndices(IDirect3DIndexBuffer8* buffer, UINT baseVertexIndex) override;
  HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitives) override;
  HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertices, UINT startIndex,
                               UINT primitives) override;
  HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitives, const void* vertices,
                          UINT stride) override;
  HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertices,
                                 UINT primitives, const void* indices, D3DFORMAT indexFormat,
                                 const void* vertexData, UINT stride) override;

  HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                        D3DPOOL pool, IDirect3DTexture8** texture) override;
  HRESULT CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                    D3DMULTISAMPLE_TYPE multisample,
                                    IDirect3DSurface8** surface) override;
  HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                             IDirect3DVertexBuffer8** buffer) override;
  HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                            IDirect3DIndexBuffer8** buffer) override;

  // For the font: draws an A8R8G8B8 image of coverage into the current target at (x, y),
  // clipped to the clip rectangle, blended over what is there; leaves the show's state alone.
  void DrawCoverage(const std::uint32_t* texels, int width, int height, int x, int y,
                    const RECT& clip);
  const std::shared_ptr<GlContext>& context() const { return context_; }
  // Lost as a full-screen device is when its window loses the focus, windowed or not.
  void Lose() { cooperation_ = Cooperation::Lost; }
  // Whether Present waits for the retrace as the presentation interval asks, or returns at once.
  void WaitForRetraces(bool on);
  // The refresh rate of the window's display mode, else (hidden windows too) 60 Hz.
  UINT RefreshRate() const;
  // Presents since the device was made, for tests.
  int presents() const { return presents_; }

 private:
  enum class Cooperation { Operational, Lost, NotReset };

  GlDevice(std::shared_ptr<GlContext> context, GlWindow* window);
  ~GlDevice() override;

  HRESULT MakeSwapChain(const D3DPRESENT_PARAMETERS& parameters);
  void RestoreDefaultState();
  void AttachTargets();
  void SetPresentInterval();
  Cooperation CheckCooperation();

  // Brings the uniform block and the vertex attributes up to date before a draw.
  void PrepareDraw(const VertexLayout& layout, GLuint buffer, UINT stride);
  // The same for an indexed draw from baseVertex; returns the base vertex left for the draw
  // call, 0 where the attributes had to start there instead.
  GLint PrepareIndexedDraw(const VertexLayout& layout, GLuint buffer, UINT stride,
                           GLint baseVertex);
  void BindAttributes(const VertexLayout& layout, GLuint buffer, UINT stride, UINT firstVertex);
  void BindArrayBuffer(GLuint buffer);
  // The GL draws, recorded first when a trace is on.
  void DrawArrays(GLenum mode, GLint first, GLsizei count);
  // indices: the same indices in memory, for drawing edges; null when they are edges already.
  void DrawElements(GLenum mode, GLsizei count, GLenum type, std::uintptr_t offset,
                    GLint baseVertex, const void* indices);
  // Wireframe where the GL has no polygon modes (WebGL 2): triangles drawn as their edges.
  bool DrawsEdges(GLenum mode) const;
  void DrawEdges(GLenum mode, const std::vector<std::uint32_t>& vertices, GLint baseVertex);
  // A vertex format is set and a vertex of it fits in the stride, so no draw reads past its data.
  bool FitsStride(UINT stride) const;
  // After a draw from the show's own buffers: their names may be deleted and reused, so the
  // next draw binds afresh. Only the device's stream buffers stay bound across draws.
  void ForgetBufferBindings();

  std::shared_ptr<GlContext> context_;
  GlWindow* window_;
  D3DPRESENT_PARAMETERS parameters_{};
  Cooperation cooperation_ = Cooperation::Operational;
  bool inScene_ = false;
  std::optional<RetracePacer> pacer_;
  bool waitsForRetrace_ = true;
  int presents_ = 0;

  FixedFunctionProgram program_;
  PipelineState state_;
  GLuint vertexArray_ = 0;
  GLuint framebuffer_ = 0;
  GLuint presentFramebuffer_ = 0;
  StreamBuffer streamVertices_{GL_ARRAY_BUFFER};
  StreamBuffer streamIndices_{GL_ELEMENT_ARRAY_BUFFER};
  struct AttributeBinding {
    DWORD fvf = 0;
    GLuint buffer = 0;
    UINT stride = 0;
    UINT firstVertex = 0;
  } attributes_;
  GLuint arrayBuffer_ = 0;        // bound to GL_ARRAY_BUFFER
  bool drawingCoverage_ = false;  // the font's images are filled whatever the fill mode

  Ref<IDirect3DTexture8> backBufferTexture_;
  Ref<IDirect3DSurface8> backBuffer_;
  Ref<IDirect3DSurface8> autoDepth_;
  Ref<IDirect3DSurface8> color_;
  Ref<IDirect3DSurface8> depth_;
  std::array<Ref<IDirect3DTexture8>, 8> textures_;
  Ref<IDirect3DVertexBuffer8> streamSource_;
  UINT streamStride_ = 0;
  Ref<IDirect3DIndexBuffer8> indices_;
  UINT baseVertex_ = 0;

  DWORD fvf_ = 0;
  VertexLayout layout_;
  D3DVIEWPORT8 viewport_{};
};
