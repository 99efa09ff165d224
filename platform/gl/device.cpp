// GlDevice, in this order: creation and the swap chain (Create, MakeSwapChain, present
// intervals); default state and attached targets; loss and Reset (CheckCooperation,
// TestCooperativeLevel, Reset); scenes, Present and Clear; targets and viewport; state calls
// handed to PipelineState; streams and indices; draws (BindAttributes, PrepareDraw, the four
// Draw*Primitive* calls with their bounds checks); the testing switches; resource creation;
// DrawCoverage, the font's glyph drawing.
#include "platform/gl/device.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <vector>

#include "platform/gl/draw_trace.h"
#include "platform/gl/formats.h"
#include "platform/gl/gl_dialect.h"
#include "platform/present_pacing.h"
#include "platform/testing.h"

namespace {

GLenum PrimitiveMode(D3DPRIMITIVETYPE type) {
  switch (type) {
    case D3DPT_POINTLIST:
      return GL_POINTS;
    case D3DPT_LINELIST:
      return GL_LINES;
    case D3DPT_LINESTRIP:
      return GL_LINE_STRIP;
    case D3DPT_TRIANGLESTRIP:
      return GL_TRIANGLE_STRIP;
    case D3DPT_TRIANGLEFAN:
      return GL_TRIANGLE_FAN;
    default:
      return GL_TRIANGLES;
  }
}

// The cast is unchecked, so a surface passed to the device must be a GlSurface. Null stays null,
// which AttachTargets relies on when there is no depth surface.
GlSurface* AsSurface(IDirect3DSurface8* surface) { return static_cast<GlSurface*>(surface); }

bool IsTriangles(GLenum mode) {
  return mode == GL_TRIANGLES || mode == GL_TRIANGLE_STRIP || mode == GL_TRIANGLE_FAN;
}

// The three edges of every triangle that the vertices make in this mode, as pairs for GL_LINES.
std::vector<std::uint32_t> TriangleEdges(GLenum mode, const std::vector<std::uint32_t>& vertices) {
  // Each triangle adds six indices, so an edge shared by two triangles is listed twice. A strip of
  // four vertices gives triangles 0 1 2 and 1 2 3, twelve indices in all; the same four as a list
  // give one triangle, since the fourth vertex completes none.
  std::vector<std::uint32_t> edges;
  const auto triangle = [&](std::size_t a, std::size_t b, std::size_t c) {
    for (const std::size_t corner : {a, b, b, c, c, a}) edges.push_back(vertices[corner]);
  };
  const std::size_t n = vertices.size();
  for (std::size_t i = 0; i + 2 < n; i += mode == GL_TRIANGLES ? 3 : 1) {
    if (mode == GL_TRIANGLE_FAN) {
      triangle(0, i + 1, i + 2);
    } else {
      triangle(i, i + 1, i + 2);
    }
  }
  return edges;
}

}  // namespace

HRESULT GlDevice::Create(GlWindow* window, const D3DPRESENT_PARAMETERS& parameters,
                         IDirect3DDevice8** device) {
  auto context = window->CreateContext();
  if (!context) return D3DERR_NOTAVAILABLE;
  // From here on a failure simply returns: made releases the half-built device, and *device is
  // written only once the swap chain exists.
  Ref<GlDevice> made(new GlDevice(std::move(context), window));
  if (!made->program_.ok()) return D3DERR_NOTAVAILABLE;
  const HRESULT result = made->MakeSwapChain(parameters);
  if (FAILED(result)) return result;
  *device = made.get();
  made->AddRef();
  return D3D_OK;
}

GlDevice::GlDevice(std::shared_ptr<GlContext> context, GlWindow* window)
    : context_(std::move(context)), window_(window) {
  // One vertex array serves the whole life of the device, since a core profile cannot draw without
  // one bound. BindAttributes records its pointers in it, and its cache holds good only while no
  // other vertex array is bound.
  glGenVertexArrays(1, &vertexArray_);
  glBindVertexArray(vertexArray_);
  glGenFramebuffers(1, &framebuffer_);
  // Two framebuffers keep drawing and presenting apart: framebuffer_ follows SetRenderTarget,
  // while presentFramebuffer_ stays on the back buffer, so Present shows the back buffer whatever
  // target is set.
  glGenFramebuffers(1, &presentFramebuffer_);
  program_.Use();
}

GlDevice::~GlDevice() {
  context_->MakeCurrent();
  // Bindings go before the GL objects they are bound to.
  for (auto& texture : textures_) texture.Reset();
  color_.Reset();
  depth_.Reset();
  streamSource_.Reset();
  indices_.Reset();
  backBuffer_.Reset();
  backBufferTexture_.Reset();
  autoDepth_.Reset();
  glDeleteFramebuffers(1, &framebuffer_);
  glDeleteFramebuffers(1, &presentFramebuffer_);
  glDeleteVertexArrays(1, &vertexArray_);
}

// Builds the colour texture and depth surface in locals first and replaces the members only when
// both exist, so a failure in either leaves the previous swap chain in place. The steps after that
// depend on order: RestoreDefaultState and SetPresentInterval read parameters_, and AttachTargets
// reads color_ and depth_.
HRESULT GlDevice::MakeSwapChain(const D3DPRESENT_PARAMETERS& parameters) {
  const UINT width = parameters.BackBufferWidth;
  const UINT height = parameters.BackBufferHeight;
  // The back buffer keeps its format's name but is stored like every other target.
  const D3DFORMAT format =
      parameters.BackBufferFormat == D3DFMT_A8R8G8B8 ? D3DFMT_A8R8G8B8 : D3DFMT_X8R8G8B8;
  Ref<IDirect3DTexture8> texture;
  HRESULT result = GlTexture::Create(context_, width, height, 1, D3DUSAGE_RENDERTARGET, format,
                                     D3DPOOL_DEFAULT, false, texture.Receive());
  if (FAILED(result)) return result;
  Ref<IDirect3DSurface8> depth;
  if (parameters.EnableAutoDepthStencil) {
    result = GlSurface::CreateDepth(context_, width, height, parameters.AutoDepthStencilFormat,
                                    false, depth.Receive());
    if (FAILED(result)) return result;
  }
  parameters_ = parameters;
  backBufferTexture_ = texture;
  backBuffer_.Reset();
  texture->GetSurfaceLevel(0, backBuffer_.Receive());
  autoDepth_ = depth;
  glBindFramebuffer(GL_FRAMEBUFFER, presentFramebuffer_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                         static_cast<GlTexture*>(texture.get())->name(), 0);
  color_ = backBuffer_;
  depth_ = autoDepth_;
  AttachTargets();
  RestoreDefaultState();
  SetPresentInterval();
  return D3D_OK;
}

// Chooses who waits for the display: the driver's swap, the pacer, or nobody. SetSwapInterval(1)
// is tried only when waiting is wanted, the window is visible and the context is not a software
// one. If waiting is wanted but the driver cannot do it, the swap interval goes to 0 and the pacer
// takes over. The two never wait together, which could hold a frame for two periods.
void GlDevice::SetPresentInterval() {
  pacer_.reset();
  const bool waits = waitsForRetrace_ &&
                     parameters_.FullScreen_PresentationInterval != D3DPRESENT_INTERVAL_IMMEDIATE;
  const bool visible = window_->settings().mode != WindowMode::Hidden;
  // A real display's swap waits by itself; without one the wait is timed here.
  const bool driverWaits = waits && visible && !context_->software() && window_->SetSwapInterval(1);
  if (!waits || !driverWaits) window_->SetSwapInterval(0);
  if (waits && !driverWaits) pacer_.emplace(RefreshRate());
}

UINT GlDevice::RefreshRate() const {
  UINT rate = parameters_.FullScreen_RefreshRateInHz;
  // A hidden window is on no display.
  if (rate == 0 && window_->settings().mode != WindowMode::Hidden) rate = window_->RefreshRate();
  // The order is the rate asked for, then the display's own, then 60, so the pacer gets a nonzero
  // rate.
  return rate != 0 ? rate : 60;
}

void GlDevice::WaitForRetraces(bool on) {
  if (waitsForRetrace_ == on) return;
  waitsForRetrace_ = on;
  SetPresentInterval();
}

void SetPresentWaitsForRetrace(IDirect3DDevice8* device, bool waits) {
  if (auto* gl = dynamic_cast<GlDevice*>(device)) gl->WaitForRetraces(waits);
}

UINT RetraceRate(IDirect3DDevice8* device) {
  auto* gl = dynamic_cast<GlDevice*>(device);
  return gl ? gl->RefreshRate() : 60;
}

void GlDevice::RestoreDefaultState() {
  state_.RestoreDefaults(parameters_.EnableAutoDepthStencil != FALSE);
  for (auto& texture : textures_) texture.Reset();
  glBindTexture(GL_TEXTURE_2D, 0);
  streamSource_.Reset();
  indices_.Reset();
  // Zero marks that no vertex format is set: FitsStride refuses it, so after creation or Reset a
  // draw with any vertices fails until SetVertexShader is called.
  fvf_ = 0;
  layout_ = VertexLayout::From(0);
}

// Points framebuffer_ at color_ and depth_ and leaves it bound, which Clear and the draws count
// on. color_ must not be null here; depth_ may be, and then both attachments are emptied by
// attaching renderbuffer 0.
void GlDevice::AttachTargets() {
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  GlSurface* color = AsSurface(color_.get());
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                         color->texture()->name(), static_cast<GLint>(color->level()));
  GlSurface* depth = AsSurface(depth_.get());
  const GLuint depthName = depth ? depth->renderbuffer() : 0;
  // A format without stencil bits must not sit on the stencil attachment, or GL would treat the
  // framebuffer as incomplete and refuse to draw to it.
  const bool stencil = depth && HasStencil(depth->format());
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthName);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                            stencil ? depthName : 0);
  D3DVIEWPORT8 whole;
  whole.Width = color->width();
  whole.Height = color->height();
  SetViewport(&whole);
}

// Moves the device through its three states on each query. A full-screen device without focus goes
// from Operational to Lost, and once focus is back from Lost to NotReset; from there it takes a
// successful Reset to become Operational. NotReset does not fall back to Lost if focus goes again.
// Focus lost and regained between two queries goes unnoticed.
GlDevice::Cooperation GlDevice::CheckCooperation() {
  const bool fullScreen = !parameters_.Windowed;
  if (cooperation_ == Cooperation::Operational && fullScreen && !window_->HasFocus()) {
    cooperation_ = Cooperation::Lost;
  }
  if (cooperation_ == Cooperation::Lost && window_->HasFocus()) {
    cooperation_ = Cooperation::NotReset;
  }
  return cooperation_;
}

HRESULT GlDevice::TestCooperativeLevel() {
  switch (CheckCooperation()) {
    case Cooperation::Lost:
      return D3DERR_DEVICELOST;
    case Cooperation::NotReset:
      return D3DERR_DEVICENOTRESET;
    default:
      return D3D_OK;
  }
}

// Runs in the NotReset and Operational states alike. The device first lets go of its own textures,
// buffers and targets, because references it holds could otherwise keep resources counted in
// defaultPoolResources. If any are still counted the call fails, but the bindings stay dropped and
// the back buffer is the target again. cooperation_ becomes Operational only on success, so the
// caller can release the rest and try again.
HRESULT GlDevice::Reset(D3DPRESENT_PARAMETERS* parameters) {
  if (!parameters) return D3DERR_INVALIDCALL;
  context_->MakeCurrent();
  if (CheckCooperation() == Cooperation::Lost) return D3DERR_DEVICELOST;
  // The device's own bindings do not hold up a reset; the show's references do.
  for (auto& texture : textures_) texture.Reset();
  streamSource_.Reset();
  indices_.Reset();
  color_ = backBuffer_;
  depth_ = autoDepth_;
  AttachTargets();
  if (context_->defaultPoolResources > 0) return D3DERR_INVALIDCALL;
  const HRESULT result = MakeSwapChain(*parameters);
  if (FAILED(result)) return result;
  cooperation_ = Cooperation::Operational;
  return D3D_OK;
}

HRESULT GlDevice::BeginScene() {
  if (inScene_) return D3DERR_INVALIDCALL;
  inScene_ = true;
  return D3D_OK;
}

HRESULT GlDevice::EndScene() {
  if (!inScene_) return D3DERR_INVALIDCALL;
  inScene_ = false;
  return D3D_OK;
}

// Shows the whole back buffer; the rectangles and window passed in are ignored. A device that is
// lost or waiting for Reset presents nothing and is not counted in presents_.
HRESULT GlDevice::Present(const RECT*, const RECT*, HWND, const void*) {
  if (CheckCooperation() != Cooperation::Operational) return D3DERR_DEVICELOST;
  if (window_->settings().mode != WindowMode::Hidden) {
    int width = 0;
    int height = 0;
    window_->DrawableSize(width, height);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, presentFramebuffer_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    const auto backWidth = static_cast<GLint>(parameters_.BackBufferWidth);
    const auto backHeight = static_cast<GLint>(parameters_.BackBufferHeight);
    // Full screen, the mode has the back buffer's size. A window in a frame may be resized to
    // any shape: the picture keeps its own, centred, with black around it.
    GLint left = 0, bottom = 0, right = width, top = height;
    if (window_->settings().mode == WindowMode::Windowed && backWidth > 0 && backHeight > 0) {
      // The products are taken in 64 bits and the smaller fit wins. A 640 by 480 back buffer in a
      // 1000 by 600 window gives width min(1000, 800) = 800 and height min(600, 750) = 600, so
      // left is 100, right 900, bottom 0 and top 600.
      const auto fitWidth = static_cast<GLint>(
          std::min<std::int64_t>(width, std::int64_t{height} * backWidth / backHeight));
      const auto fitHeight = static_cast<GLint>(
          std::min<std::int64_t>(height, std::int64_t{width} * backHeight / backWidth));
      left = (width - fitWidth) / 2;
      right = left + fitWidth;
      bottom = (height - fitHeight) / 2;
      top = bottom + fitHeight;
      const GLfloat black[4] = {0, 0, 0, 1};
      glClearBufferfv(GL_COLOR, 0, black);
    }
    // Passing top before bottom flips the picture: targets hold Direct3D's first row at GL's y 0,
    // while the window's y 0 is its bottom row. Clear's scissor boxes need no flip for the same
    // reason.
    glBlitFramebuffer(0, 0, backWidth, backHeight, left, top, right, bottom, GL_COLOR_BUFFER_BIT,
                      GL_LINEAR);
    window_->SwapBuffers();
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  } else {
    // Nothing shows a hidden window's frames, so nothing else would wait for their drawing: a
    // capture stepping over frames it does not read would queue ever more of it in the driver.
    glFinish();
  }
  if (pacer_) pacer_->WaitForRetrace();
  ++presents_;
  if (auto* trace = DrawTrace::Active()) trace->FrameEnd();
  return D3D_OK;
}

HRESULT GlDevice::Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                        DWORD stencil) {
  if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !depth_) return D3DERR_INVALIDCALL;
  if (count > 0 && !rects) return D3DERR_INVALIDCALL;
  GLbitfield mask = 0;
  if (flags & D3DCLEAR_TARGET) {
    float rgba[4];
    ColorToFloats(color, rgba);
    glClearColor(rgba[0], rgba[1], rgba[2], rgba[3]);
    mask |= GL_COLOR_BUFFER_BIT;
  }
  if (flags & D3DCLEAR_ZBUFFER) {
    gl_dialect::ClearDepth(z);
    // glClear honours the depth write mask, so it is opened even if the show has depth writes off;
    // the Reapply at the end puts the render state's own setting back.
    glDepthMask(GL_TRUE);
    mask |= GL_DEPTH_BUFFER_BIT;
  }
  if (flags & D3DCLEAR_STENCIL) {
    glClearStencil(static_cast<GLint>(stencil));
    mask |= GL_STENCIL_BUFFER_BIT;
  }
  // Clears reach the viewport only, rectangles clipped to it.
  const D3DRECT whole{static_cast<LONG>(viewport_.X), static_cast<LONG>(viewport_.Y),
                      static_cast<LONG>(viewport_.X + viewport_.Width),
                      static_cast<LONG>(viewport_.Y + viewport_.Height)};
  const GlSurface* target = AsSurface(color_.get());
  // With count 0 the loop still runs once, on the viewport itself. Given rectangles are cut to the
  // viewport: in one 640 wide at x 0, a rectangle from 600 to 700 clears 600 to 640, and one
  // wholly outside is skipped.
  for (DWORD i = 0; i < std::max<DWORD>(count, 1); ++i) {
    const D3DRECT& rect = count ? rects[i] : whole;
    const LONG left = std::max(rect.x1, whole.x1);
    const LONG top = std::max(rect.y1, whole.y1);
    const LONG right = std::min(rect.x2, whole.x2);
    const LONG bottom = std::min(rect.y2, whole.y2);
    if (right <= left || bottom <= top) continue;
    // A clear of the whole target needs no scissor, which lets the driver clear fast.
    const bool partial = left > 0 || top > 0 || static_cast<UINT>(right) < target->width() ||
                         static_cast<UINT>(bottom) < target->height();
    if (partial) {
      glEnable(GL_SCISSOR_TEST);
      glScissor(left, top, right - left, bottom - top);
    }
    if (auto* trace = DrawTrace::Active()) trace->Clear(mask);
    glClear(mask);
    if (partial) glDisable(GL_SCISSOR_TEST);
  }
  if (flags & D3DCLEAR_ZBUFFER) state_.Reapply({D3DRS_ZWRITEENABLE});
  return D3D_OK;
}

// Both surfaces are checked before either is stored, so a refused call changes nothing. A
// successful one also replaces the viewport through AttachTargets, so a viewport of the show's own
// has to be set after the target.
HRESULT GlDevice::SetRenderTarget(IDirect3DSurface8* color, IDirect3DSurface8* depth) {
  if (color) {
    D3DSURFACE_DESC desc;
    color->GetDesc(&desc);
    if (AsSurface(color)->isDepth() || !(desc.Usage & D3DUSAGE_RENDERTARGET)) {
      return D3DERR_INVALIDCALL;
    }
  }
  if (depth && !AsSurface(depth)->isDepth()) return D3DERR_INVALIDCALL;
  // No colour surface keeps the current one; no depth surface means drawing without depth.
  if (color) color_ = Ref<IDirect3DSurface8>::Share(color);
  depth_ = Ref<IDirect3DSurface8>::Share(depth);
  AttachTargets();
  return D3D_OK;
}

HRESULT GlDevice::GetRenderTarget(IDirect3DSurface8** color) {
  if (!color) return D3DERR_INVALIDCALL;
  *color = color_.get();
  color_->AddRef();
  return D3D_OK;
}

HRESULT GlDevice::GetDepthStencilSurface(IDirect3DSurface8** depth) {
  if (!depth) return D3DERR_INVALIDCALL;
  *depth = depth_.get();
  if (!depth_) return D3DERR_NOTAVAILABLE;
  depth_->AddRef();
  return D3D_OK;
}

HRESULT GlDevice::SetViewport(const D3DVIEWPORT8* viewport) {
  if (!viewport) return D3DERR_INVALIDCALL;
  GlSurface* color = AsSurface(color_.get());
  if (viewport->Width == 0 || viewport->Height == 0 ||
      viewport->X + viewport->Width > color->width() ||
      viewport->Y + viewport->Height > color->height()) {
    return D3DERR_INVALIDCALL;
  }
  viewport_ = *viewport;
  glViewport(static_cast<GLint>(viewport_.X), static_cast<GLint>(viewport_.Y),
             static_cast<GLsizei>(viewport_.Width), static_cast<GLsizei>(viewport_.Height));
  gl_dialect::DepthRange(viewport_.MinZ, viewport_.MaxZ);
  state_.SetViewport(viewport_);
  return D3D_OK;
}

HRESULT GlDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  return state_.SetRenderState(state, value);
}

HRESULT GlDevice::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value) {
  if (stage >= textures_.size()) return D3DERR_INVALIDCALL;
  if (state < D3DTSS_MAGFILTER || state > D3DTSS_MIPFILTER) return D3DERR_INVALIDCALL;
  // Stages above 0 are disabled in their default operations, so their filters show nowhere.
  if (stage != 0) return D3D_OK;
  return state_.SetSamplerState(state, value);
}

HRESULT GlDevice::SetTexture(DWORD stage, IDirect3DTexture8* texture) {
  if (stage >= textures_.size()) return D3DERR_INVALIDCALL;
  // Every stage holds a reference, but only stage 0 reaches GL, so a texture on a higher stage is
  // kept alive and not drawn.
  textures_[stage] = Ref<IDirect3DTexture8>::Share(texture);
  if (stage == 0) {
    glBindTexture(GL_TEXTURE_2D, texture ? static_cast<GlTexture*>(texture)->name() : 0);
    // An X8R8G8B8 texture has no meaningful alpha byte. Where the dialect cannot make the texture
    // itself read as opaque, the pipeline is told to take its alpha as one.
    const bool alphaOne = texture && !gl_dialect::kTexturesIgnoreAlpha &&
                          static_cast<GlTexture*>(texture)->format() == D3DFMT_X8R8G8B8;
    state_.SetTextured(texture != nullptr, alphaOne);
  }
  return D3D_OK;
}

HRESULT GlDevice::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
  return state_.SetTransform(state, matrix);
}

HRESULT GlDevice::SetLight(DWORD index, const D3DLIGHT8* light) {
  return state_.SetLight(index, light);
}

HRESULT GlDevice::LightEnable(DWORD index, BOOL enable) {
  return state_.LightEnable(index, enable);
}

HRESULT GlDevice::SetMaterial(const D3DMATERIAL8* material) { return state_.SetMaterial(material); }

HRESULT GlDevice::SetVertexShader(DWORD fvf) {
  const DWORD position = fvf & D3DFVF_POSITION_MASK;
  // A format without one of these two positions is refused, which also means that an accepted fvf
  // is never 0, the value FitsStride takes for unset.
  if (position != D3DFVF_XYZ && position != D3DFVF_XYZRHW) return D3DERR_INVALIDCALL;
  fvf_ = fvf;
  layout_ = VertexLayout::From(fvf);
  state_.SetVertexLayout(layout_);
  return D3D_OK;
}

HRESULT GlDevice::SetStreamSource(UINT stream, IDirect3DVertexBuffer8* buffer, UINT stride) {
  if (stream != 0) return D3DERR_INVALIDCALL;
  streamSource_ = Ref<IDirect3DVertexBuffer8>::Share(buffer);
  streamStride_ = stride;
  return D3D_OK;
}

HRESULT GlDevice::SetIndices(IDirect3DIndexBuffer8* buffer, UINT baseVertexIndex) {
  indices_ = Ref<IDirect3DIndexBuffer8>::Share(buffer);
  baseVertex_ = baseVertexIndex;
  return D3D_OK;
}

// Points the attributes at one vertex layout in one buffer, and skips all GL calls if the last
// call asked for the same four values. Consecutive DrawPrimitiveUP calls in one format profit from
// this, since they share streamVertices_ and start their pointers at vertex 0.
void GlDevice::BindAttributes(const VertexLayout& layout, GLuint buffer, UINT stride,
                              UINT firstVertex) {
  if (attributes_.fvf == layout.fvf && attributes_.buffer == buffer &&
      attributes_.stride == stride && attributes_.firstVertex == firstVertex) {
    return;
  }
  attributes_ = {layout.fvf, buffer, stride, firstVertex};
  // glVertexAttribPointer takes the buffer bound at that moment, so the binding has to come before
  // the pointers.
  BindArrayBuffer(buffer);
  const auto gap = static_cast<GLsizei>(stride);
  // With stride 24, firstVertex 10 and a normal at byte 12, base is 240 and the normal's pointer
  // 252; GL reads the pointer value as an offset into the bound buffer.
  const auto base = static_cast<std::intptr_t>(firstVertex) * stride;
  auto at = [base](int offset) { return reinterpret_cast<const void*>(base + offset); };
  glEnableVertexAttribArray(kAttributePosition);
  glVertexAttribPointer(kAttributePosition, layout.positionSize, GL_FLOAT, GL_FALSE, gap, at(0));
  // Absent components read as Direct3D's defaults: no normal, white diffuse, black specular.
  if (layout.normal >= 0) {
    glEnableVertexAttribArray(kAttributeNormal);
    glVertexAttribPointer(kAttributeNormal, 3, GL_FLOAT, GL_FALSE, gap, at(layout.normal));
  } else {
    glDisableVertexAttribArray(kAttributeNormal);
    glVertexAttrib3f(kAttributeNormal, 0, 0, 0);
  }
  if (layout.diffuse >= 0) {
    glEnableVertexAttribArray(kAttributeDiffuse);
    gl_dialect::VertexColorPointer(kAttributeDiffuse, gap, at(layout.diffuse));
  } else {
    glDisableVertexAttribArray(kAttributeDiffuse);
    glVertexAttrib4f(kAttributeDiffuse, 1, 1, 1, 1);
  }
  if (layout.specular >= 0) {
    glEnableVertexAttribArray(kAttributeSpecular);
    gl_dialect::VertexColorPointer(kAttributeSpecular, gap, at(layout.specular));
  } else {
    glDisableVertexAttribArray(kAttributeSpecular);
    glVertexAttrib4f(kAttributeSpecular, 0, 0, 0, 0);
  }
  if (layout.texCoord >= 0) {
    glEnableVertexAttribArray(kAttributeTexCoord);
    glVertexAttribPointer(kAttributeTexCoord, 2, GL_FLOAT, GL_FALSE, gap, at(layout.texCoord));
  } else {
    glDisableVertexAttribArray(kAttributeTexCoord);
    glVertexAttrib2f(kAttributeTexCoord, 0, 0);
  }
}

void GlDevice::BindArrayBuffer(GLuint buffer) {
  if (arrayBuffer_ == buffer) return;
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  arrayBuffer_ = buffer;
}

// Called after draws from the show's buffers. Clearing the cache keeps a later buffer that gets
// the same GL name from being taken for the old one, and an empty entry has fvf 0, which no
// accepted format matches.
void GlDevice::ForgetBufferBindings() {
  attributes_ = {};
  arrayBuffer_ = 0;
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void GlDevice::PrepareDraw(const VertexLayout& layout, GLuint buffer, UINT stride) {
  state_.Flush(program_);
  BindAttributes(layout, buffer, stride, 0);
}

// Flushes state and applies the base vertex in one of two ways, returning what the draw call still
// has to add. For base 100, a dialect with base-vertex draws leaves the pointers at vertex 0 and
// returns 100; another starts the pointers at vertex 100 and returns 0.
GLint GlDevice::PrepareIndexedDraw(const VertexLayout& layout, GLuint buffer, UINT stride,
                                   GLint baseVertex) {
  const GLint shifted = gl_dialect::kDrawsFromBaseVertex ? 0 : baseVertex;
  state_.Flush(program_);
  BindAttributes(layout, buffer, stride, static_cast<UINT>(shifted));
  return baseVertex - shifted;
}

// Wireframe is imitated with lines where the dialect has no polygon modes. Glyph quads are
// excepted, because text stays filled while the show draws in wireframe.
bool GlDevice::DrawsEdges(GLenum mode) const {
  return !gl_dialect::kPolygonModes && state_.wireframe() && !drawingCoverage_ && IsTriangles(mode);
}

// Replaces the triangles by an index list of their edges, put into streamIndices_ as 32-bit values
// whatever the source size. The null passed for indices keeps DrawElements from testing for edges
// again.
void GlDevice::DrawEdges(GLenum mode, const std::vector<std::uint32_t>& vertices,
                         GLint baseVertex) {
  const std::vector<std::uint32_t> edges = TriangleEdges(mode, vertices);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, streamIndices_.name());
  const std::size_t offset = streamIndices_.Append(edges.data(), edges.size() * 4, 4);
  DrawElements(GL_LINES, static_cast<GLsizei>(edges.size()), GL_UNSIGNED_INT, offset, baseVertex,
               nullptr);
}

void GlDevice::DrawArrays(GLenum mode, GLint first, GLsizei count) {
  if (DrawsEdges(mode)) {
    // The run becomes explicit indices so that TriangleEdges can serve both kinds of draw: first
    // 20 and count 3 give 20, 21, 22. They are already absolute, hence base vertex 0.
    std::vector<std::uint32_t> vertices(static_cast<std::size_t>(count));
    std::iota(vertices.begin(), vertices.end(), static_cast<std::uint32_t>(first));
    return DrawEdges(mode, vertices, 0);
  }
  if (auto* trace = DrawTrace::Active()) trace->DrawArrays(mode, first, count);
  glDrawArrays(mode, first, count);
}

void GlDevice::DrawElements(GLenum mode, GLsizei count, GLenum type, std::uintptr_t offset,
                            GLint baseVertex, const void* indices) {
  // The index values are needed on the CPU here, so indices has to point at the same data that
  // offset names in the bound element buffer. memcpy reads them without requiring alignment.
  if (indices && DrawsEdges(mode)) {
    const UINT size = type == GL_UNSIGNED_INT ? 4 : 2;
    std::vector<std::uint32_t> vertices(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < vertices.size(); ++i) {
      std::uint16_t small = 0;
      if (size == 4) {
        std::memcpy(&vertices[i], static_cast<const BYTE*>(indices) + i * 4, 4);
      } else {
        std::memcpy(&small, static_cast<const BYTE*>(indices) + i * 2, 2);
        vertices[i] = small;
      }
    }
    return DrawEdges(mode, vertices, baseVertex);
  }
  if (auto* trace = DrawTrace::Active()) trace->DrawElements(mode, count, type, offset, baseVertex);
  gl_dialect::DrawElementsBaseVertex(mode, count, type, reinterpret_cast<const void*>(offset),
                                     baseVertex);
}

bool GlDevice::FitsStride(UINT stride) const {
  return fvf_ != 0 && stride >= static_cast<UINT>(layout_.size);
}

HRESULT GlDevice::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitives) {
  const UINT count = VertexCount(type, primitives);
  // A draw of no vertices succeeds before the bindings are looked at, so it is not an error with
  // nothing set.
  if (count == 0) return D3D_OK;
  auto* buffer = static_cast<GlVertexBuffer*>(streamSource_.get());
  if (!buffer || !FitsStride(streamStride_)) return D3DERR_INVALIDCALL;
  const UINT available = buffer->length() / streamStride_;
  // Subtracting instead of adding avoids overflow. A 1000-byte buffer with stride 24 holds 41
  // whole vertices, so a start of 40 leaves one and a count of 3 is refused.
  if (startVertex > available || count > available - startVertex) return D3DERR_INVALIDCALL;
  PrepareDraw(layout_, buffer->name(), streamStride_);
  DrawArrays(PrimitiveMode(type), static_cast<GLint>(startVertex), static_cast<GLsizei>(count));
  ForgetBufferBindings();
  return D3D_OK;
}

HRESULT GlDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT, UINT, UINT startIndex,
                                       UINT primitives) {
  const UINT count = VertexCount(type, primitives);
  if (count == 0) return D3D_OK;
  auto* buffer = static_cast<GlVertexBuffer*>(streamSource_.get());
  auto* indices = static_cast<GlIndexBuffer*>(indices_.get());
  if (!buffer || !indices || !FitsStride(streamStride_)) return D3DERR_INVALIDCALL;
  // Refuses any draw whose indices could reach past the vertices.
  const UINT available = buffer->length() / streamStride_;
  // maxIndex is not limited to this draw's range, so one large index elsewhere in the buffer can
  // have the draw refused. The sum is taken in 64 bits and cannot wrap: a largest index of 99 with
  // base vertex 50 needs at least 150 vertices.
  if (startIndex > indices->count() || count > indices->count() - startIndex ||
      static_cast<std::uint64_t>(indices->maxIndex()) + baseVertex_ >= available) {
    return D3DERR_INVALIDCALL;
  }
  const GLint base =
      PrepareIndexedDraw(layout_, buffer->name(), streamStride_, static_cast<GLint>(baseVertex_));
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices->name());
  const GLenum indexType = indices->indexSize() == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
  DrawElements(PrimitiveMode(type), static_cast<GLsizei>(count), indexType,
               static_cast<std::uintptr_t>(startIndex) * indices->indexSize(), base,
               indices->data() + std::size_t{startIndex} * indices->indexSize());
  ForgetBufferBindings();
  return D3D_OK;
}

HRESULT GlDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitives, const void* vertices,
                                  UINT stride) {
  const UINT count = VertexCount(type, primitives);
  if (count == 0) return D3D_OK;
  if (!vertices || !FitsStride(stride)) return D3DERR_INVALIDCALL;
  BindArrayBuffer(streamVertices_.name());
  // Append is given the stride as its alignment, so the offset is a whole number of vertices. At
  // offset 480 with stride 24 the draw starts at vertex 20, and the attribute pointers can stay at
  // the buffer's start.
  const std::size_t offset = streamVertices_.Append(vertices, std::size_t{count} * stride, stride);
  PrepareDraw(layout_, streamVertices_.name(), stride);
  DrawArrays(PrimitiveMode(type), static_cast<GLint>(offset / stride), static_cast<GLsizei>(count));
  // Drawing from memory unbinds the stream source, as on the original platform.
  streamSource_.Reset();
  return D3D_OK;
}

HRESULT GlDevice::DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertices,
                                         UINT primitives, const void* indices,
                                         D3DFORMAT indexFormat, const void* vertexData,
                                         UINT stride) {
  const UINT count = VertexCount(type, primitives);
  if (count == 0) return D3D_OK;
  if (!indices || !vertexData || !FitsStride(stride)) return D3DERR_INVALIDCALL;
  if (indexFormat != D3DFMT_INDEX16 && indexFormat != D3DFMT_INDEX32) return D3DERR_INVALIDCALL;
  const UINT indexSize = indexFormat == D3DFMT_INDEX32 ? 4 : 2;
  // vertexData starts at index 0, not at minIndex, so everything below minIndex is copied too.
  // With minIndex 10 and 20 vertices, 30 are copied and the highest index allowed is 29.
  const std::uint64_t vertexCount = std::uint64_t{minIndex} + vertices;
  if (MaxIndex(indices, count, indexSize) >= vertexCount) return D3DERR_INVALIDCALL;
  BindArrayBuffer(streamVertices_.name());
  const std::size_t vertexOffset =
      streamVertices_.Append(vertexData, static_cast<std::size_t>(vertexCount) * stride, stride);
  // The indices still count from the caller's first vertex, so the place where Append put that
  // vertex becomes the base. The vertices have to be appended first for this offset to be known.
  const GLint base = PrepareIndexedDraw(layout_, streamVertices_.name(), stride,
                                        static_cast<GLint>(vertexOffset / stride));
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, streamIndices_.name());
  const std::size_t indexOffset =
      streamIndices_.Append(indices, std::size_t{count} * indexSize, indexSize);
  DrawElements(PrimitiveMode(type), static_cast<GLsizei>(count),
               indexSize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, indexOffset, base, indices);
  streamSource_.Reset();
  indices_.Reset();
  return D3D_OK;
}

namespace {
bool& FailRenderTargets() {
  // One flag for the process, shared by all devices. It acts in CreateTexture alone; MakeSwapChain
  // goes straight to GlTexture::Create, so the switch does not touch the back buffer.
  static bool fail = false;
  return fail;
}
}  // namespace

void platform_testing::FailRenderTargetTextures(bool on) { FailRenderTargets() = on; }

void platform_testing::LoseDevice(IDirect3DDevice8* device) {
  if (auto* gl = dynamic_cast<GlDevice*>(device)) gl->Lose();
}

int platform_testing::Presents(IDirect3DDevice8* device) {
  auto* gl = dynamic_cast<GlDevice*>(device);
  return gl ? gl->presents() : 0;
}

int platform_testing::DefaultPoolResources(IDirect3DDevice8* device) {
  auto* gl = dynamic_cast<GlDevice*>(device);
  return gl ? gl->context()->defaultPoolResources : 0;
}

HRESULT GlDevice::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                D3DPOOL pool, IDirect3DTexture8** texture) {
  if (FailRenderTargets() && (usage & D3DUSAGE_RENDERTARGET)) {
    if (texture) *texture = nullptr;
    return D3DERR_OUTOFVIDEOMEMORY;
  }
  return GlTexture::Create(context_, width, height, levels, usage, format, pool, true, texture);
}

HRESULT GlDevice::CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format,
                                            D3DMULTISAMPLE_TYPE, IDirect3DSurface8** surface) {
  return GlSurface::CreateDepth(context_, width, height, format, true, surface);
}

HRESULT GlDevice::CreateVertexBuffer(UINT length, DWORD, DWORD, D3DPOOL pool,
                                     IDirect3DVertexBuffer8** buffer) {
  if (!buffer) return D3DERR_INVALIDCALL;
  *buffer = nullptr;
  // The result is nulled before this check, so a refused size leaves null and not an old pointer.
  if (length == 0) return D3DERR_INVALIDCALL;
  *buffer = new GlVertexBuffer(context_, pool, length);
  return D3D_OK;
}

HRESULT GlDevice::CreateIndexBuffer(UINT length, DWORD, D3DFORMAT format, D3DPOOL pool,
                                    IDirect3DIndexBuffer8** buffer) {
  if (!buffer) return D3DERR_INVALIDCALL;
  *buffer = nullptr;
  if (length == 0 || (format != D3DFMT_INDEX16 && format != D3DFMT_INDEX32)) {
    return D3DERR_INVALIDCALL;
  }
  *buffer = new GlIndexBuffer(context_, pool, length, format);
  return D3D_OK;
}

// Draws one image of texels at x, y as a blended quad, cut to both clip and the viewport. It goes
// round state_ and sets GL directly, so what it changes has to be put back at the end: sampler,
// texture binding, uploaded block, scissor and render states. The texture lives for this one call.
void GlDevice::DrawCoverage(const std::uint32_t* texels, int width, int height, int x, int y,
                            const RECT& clip) {
  const LONG left = std::max<LONG>(clip.left, static_cast<LONG>(viewport_.X));
  const LONG top = std::max<LONG>(clip.top, static_cast<LONG>(viewport_.Y));
  const LONG right = std::min<LONG>(clip.right, static_cast<LONG>(viewport_.X + viewport_.Width));
  const LONG bottom =
      std::min<LONG>(clip.bottom, static_cast<LONG>(viewport_.Y + viewport_.Height));
  if (width <= 0 || height <= 0 || right <= left || bottom <= top) return;

  GLuint image = 0;
  glGenTextures(1, &image);
  glBindTexture(GL_TEXTURE_2D, image);
  // Only level 0 is uploaded; limiting the chain to it keeps the texture complete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  gl_dialect::UploadTexels(0, width, height, texels);
  if (auto* trace = DrawTrace::Active()) {
    trace->TextureImage(image, 0, width, height, texels);
    trace->TextureParams(image, 0, false);
  }
  // A bound sampler object overrides the texture's own filters, so it is taken off for the nearest
  // filtering below to count.
  glBindSampler(0, 0);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

  // The image's own pipeline: pre-transformed, textured, nothing else; coverage adds to the
  // target's alpha so that text drawn on a transparent target keeps its shape there.
  FixedFunctionBlock overlay = state_.block();
  overlay.switches[0] = 1;
  overlay.switches[1] = overlay.switches[2] = 0;
  overlay.switches[3] = 1;
  overlay.modes[0] = overlay.modes[1] = 0;
  overlay.vertexColors[0] = 1;
  program_.Upload(overlay);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  gl_dialect::PolygonMode(false);
  glEnable(GL_BLEND);
  // The alpha factors differ from the colour ones so that coverage 0.5 on a transparent target
  // leaves alpha 0.5; with GL_SRC_ALPHA there too it would be 0.25.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_SCISSOR_TEST);
  glScissor(left, top, right - left, bottom - top);

  // The members follow the order of the vertex format given to BindAttributes below: position with
  // rhw, diffuse colour, one texture coordinate pair, 28 bytes together.
  struct Vertex {
    float x, y, z, rhw;
    D3DCOLOR color;
    float u, v;
  };
  // Half a pixel up and left, so that every texel centre meets a pixel centre.
  const float x0 = static_cast<float>(x) - 0.5f;
  const float y0 = static_cast<float>(y) - 0.5f;
  const float x1 = x0 + static_cast<float>(width);
  const float y1 = y0 + static_cast<float>(height);
  const Vertex quad[4] = {{x0, y0, 0, 1, 0xFFFFFFFF, 0, 0},
                          {x1, y0, 0, 1, 0xFFFFFFFF, 1, 0},
                          {x0, y1, 0, 1, 0xFFFFFFFF, 0, 1},
                          {x1, y1, 0, 1, 0xFFFFFFFF, 1, 1}};
  BindArrayBuffer(streamVertices_.name());
  const std::size_t offset = streamVertices_.Append(quad, sizeof quad, sizeof(Vertex));
  BindAttributes(VertexLayout::From(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1),
                 streamVertices_.name(), sizeof(Vertex), 0);
  // state_ may still say wireframe; the flag makes DrawsEdges answer no, so that the quad is drawn
  // filled.
  drawingCoverage_ = true;
  DrawArrays(GL_TRIANGLE_STRIP, static_cast<GLint>(offset / sizeof(Vertex)), 4);
  drawingCoverage_ = false;

  // Clear and Present expect the scissor test off: a full clear or the blit would otherwise be cut
  // to this text's box.
  glDisable(GL_SCISSOR_TEST);
  glDeleteTextures(1, &image);
  if (auto* trace = DrawTrace::Active()) trace->TextureDeleted(image);
  glBindSampler(0, state_.sampler());
  // Deleting the image unbound it, so the stage 0 texture is bound again, or none if the stage is
  // empty.
  auto* bound = static_cast<GlTexture*>(textures_[0].get());
  glBindTexture(GL_TEXTURE_2D, bound ? bound->name() : 0);
  // The program still holds the overlay block, so state_ must not assume that its own was the last
  // one sent.
  state_.Invalidate();
  state_.Reapply(
      {D3DRS_ZENABLE, D3DRS_CULLMODE, D3DRS_FILLMODE, D3DRS_ALPHABLENDENABLE, D3DRS_SRCBLEND});
}
