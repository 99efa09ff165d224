#include "platform/gl/device.h"

#include <algorithm>
#include <cstring>

#include "platform/gl/formats.h"
#include "platform/gl/matrix_math.h"

namespace {

// Pre-transformed vertices land half a pixel short of OpenGL's pixel centres, so that Direct3D's
// centres (at whole coordinates) meet OpenGL's; the small bias keeps edges that fall exactly on a
// centre inside on the top and left and outside on the bottom and right, as Direct3D's rule has.
constexpr float kPixelCentre = 0.5f - 1.0f / 256.0f;

float AsFloat(DWORD bits) {
  float value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

DWORD AsBits(float value) {
  DWORD bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

void ColorToFloats(D3DCOLOR color, float out[4]) {
  out[0] = static_cast<float>((color >> 16) & 0xFF) / 255.0f;
  out[1] = static_cast<float>((color >> 8) & 0xFF) / 255.0f;
  out[2] = static_cast<float>(color & 0xFF) / 255.0f;
  out[3] = static_cast<float>(color >> 24) / 255.0f;
}

void CopyColor(const D3DCOLORVALUE& color, float out[4]) {
  out[0] = color.r;
  out[1] = color.g;
  out[2] = color.b;
  out[3] = color.a;
}

GLenum BlendFactor(DWORD blend) {
  switch (blend) {
    case D3DBLEND_ZERO:
      return GL_ZERO;
    case D3DBLEND_SRCCOLOR:
      return GL_SRC_COLOR;
    case D3DBLEND_INVSRCCOLOR:
      return GL_ONE_MINUS_SRC_COLOR;
    case D3DBLEND_SRCALPHA:
      return GL_SRC_ALPHA;
    case D3DBLEND_INVSRCALPHA:
      return GL_ONE_MINUS_SRC_ALPHA;
    case D3DBLEND_DESTALPHA:
      return GL_DST_ALPHA;
    case D3DBLEND_INVDESTALPHA:
      return GL_ONE_MINUS_DST_ALPHA;
    case D3DBLEND_DESTCOLOR:
      return GL_DST_COLOR;
    case D3DBLEND_INVDESTCOLOR:
      return GL_ONE_MINUS_DST_COLOR;
    default:
      return GL_ONE;
  }
}

GLenum CompareFunction(DWORD function) {
  switch (function) {
    case D3DCMP_NEVER:
      return GL_NEVER;
    case D3DCMP_LESS:
      return GL_LESS;
    case D3DCMP_EQUAL:
      return GL_EQUAL;
    case D3DCMP_LESSEQUAL:
      return GL_LEQUAL;
    case D3DCMP_GREATER:
      return GL_GREATER;
    case D3DCMP_NOTEQUAL:
      return GL_NOTEQUAL;
    case D3DCMP_GREATEREQUAL:
      return GL_GEQUAL;
    default:
      return GL_ALWAYS;
  }
}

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

// The light Direct3D uses for an index that is enabled without ever being set.
D3DLIGHT8 DefaultLight() {
  D3DLIGHT8 light;
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Diffuse = {1, 1, 1, 0};
  light.Direction = {0, 0, 1};
  return light;
}

GlSurface* AsSurface(IDirect3DSurface8* surface) { return static_cast<GlSurface*>(surface); }

}  // namespace

HRESULT GlDevice::Create(SdlWindow* window, const D3DPRESENT_PARAMETERS& parameters,
                         IDirect3DDevice8** device) {
  auto context = GlContext::Create(window->shared());
  if (!context) return D3DERR_NOTAVAILABLE;
  Ref<GlDevice> made(new GlDevice(std::move(context), window));
  if (!made->program_.ok()) return D3DERR_NOTAVAILABLE;
  const HRESULT result = made->MakeSwapChain(parameters);
  if (FAILED(result)) return result;
  *device = made.get();
  made->AddRef();
  return D3D_OK;
}

GlDevice::GlDevice(std::shared_ptr<GlContext> context, SdlWindow* window)
    : context_(std::move(context)), window_(window) {
  glGenVertexArrays(1, &vertexArray_);
  glBindVertexArray(vertexArray_);
  glGenFramebuffers(1, &framebuffer_);
  glGenFramebuffers(1, &presentFramebuffer_);
  glGenSamplers(1, &sampler_);
  glBindSampler(0, sampler_);
  glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glFrontFace(GL_CCW);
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
  glDeleteSamplers(1, &sampler_);
  glDeleteFramebuffers(1, &framebuffer_);
  glDeleteFramebuffers(1, &presentFramebuffer_);
  glDeleteVertexArrays(1, &vertexArray_);
}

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

void GlDevice::SetPresentInterval() {
  pacer_.reset();
  const bool waits = parameters_.FullScreen_PresentationInterval != D3DPRESENT_INTERVAL_IMMEDIATE;
  const bool visible = window_->settings().mode != WindowMode::Hidden;
  // A real display's swap waits by itself; without one the wait is timed here.
  const bool driverWaits =
      waits && visible && !context_->software() && SDL_GL_SetSwapInterval(1) == 0;
  if (!waits || !driverWaits) SDL_GL_SetSwapInterval(0);
  if (waits && !driverWaits) {
    UINT rate = parameters_.FullScreen_RefreshRateInHz;
    SDL_DisplayMode mode{};
    if (rate == 0 && SDL_GetWindowDisplayMode(window_->handle(), &mode) == 0) {
      rate = static_cast<UINT>(mode.refresh_rate);
    }
    pacer_.emplace(rate);
  }
}

void GlDevice::RestoreDefaultState() {
  renderStates_.fill(0);
  auto& rs = renderStates_;
  rs[D3DRS_ZENABLE] = parameters_.EnableAutoDepthStencil ? D3DZB_TRUE : D3DZB_FALSE;
  rs[D3DRS_FILLMODE] = D3DFILL_SOLID;
  rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
  rs[D3DRS_ZWRITEENABLE] = TRUE;
  rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
  rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
  rs[D3DRS_CULLMODE] = D3DCULL_CCW;
  rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
  rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
  rs[D3DRS_FOGSTART] = AsBits(0.0f);
  rs[D3DRS_FOGEND] = AsBits(1.0f);
  rs[D3DRS_FOGDENSITY] = AsBits(1.0f);
  rs[D3DRS_LIGHTING] = TRUE;
  for (auto state :
       {D3DRS_ZENABLE, D3DRS_FILLMODE, D3DRS_ZWRITEENABLE, D3DRS_ALPHATESTENABLE, D3DRS_SRCBLEND,
        D3DRS_CULLMODE, D3DRS_ZFUNC, D3DRS_ALPHABLENDENABLE, D3DRS_FOGENABLE, D3DRS_SPECULARENABLE,
        D3DRS_FOGCOLOR, D3DRS_FOGSTART, D3DRS_LIGHTING, D3DRS_AMBIENT}) {
    ApplyRenderState(state);
  }
  samplerStates_ = {D3DTEXF_POINT, D3DTEXF_POINT, D3DTEXF_NONE};
  ApplySampler();
  for (auto& texture : textures_) texture.Reset();
  glBindTexture(GL_TEXTURE_2D, 0);
  block_.switches[3] = 0;
  streamSource_.Reset();
  indices_.Reset();
  fvf_ = 0;
  layout_ = VertexLayout::From(0);
  world_ = view_ = projection_ = Identity();
  lights_.clear();
  SetMaterial(std::array<D3DMATERIAL8, 1>{}.data());
  transformsDirty_ = lightsDirty_ = blockDirty_ = true;
}

void GlDevice::ApplyRenderState(D3DRENDERSTATETYPE state) {
  const auto& rs = renderStates_;
  switch (state) {
    case D3DRS_ZENABLE:
      if (rs[state] != D3DZB_FALSE) {
        glEnable(GL_DEPTH_TEST);
      } else {
        glDisable(GL_DEPTH_TEST);
      }
      break;
    case D3DRS_ZWRITEENABLE:
      glDepthMask(rs[state] ? GL_TRUE : GL_FALSE);
      break;
    case D3DRS_ZFUNC:
      glDepthFunc(CompareFunction(rs[state]));
      break;
    case D3DRS_FILLMODE:
      glPolygonMode(GL_FRONT_AND_BACK, rs[state] == D3DFILL_WIREFRAME ? GL_LINE : GL_FILL);
      break;
    case D3DRS_CULLMODE:
      // Window coordinates here run like Direct3D's screen (y down), where OpenGL's
      // counter-clockwise front face is Direct3D's clockwise triangle.
      if (rs[state] == D3DCULL_NONE) {
        glDisable(GL_CULL_FACE);
      } else {
        glEnable(GL_CULL_FACE);
        glCullFace(rs[state] == D3DCULL_CW ? GL_FRONT : GL_BACK);
      }
      break;
    case D3DRS_ALPHABLENDENABLE:
      if (rs[state]) {
        glEnable(GL_BLEND);
      } else {
        glDisable(GL_BLEND);
      }
      break;
    case D3DRS_SRCBLEND:
    case D3DRS_DESTBLEND:
      glBlendFunc(BlendFactor(rs[D3DRS_SRCBLEND]), BlendFactor(rs[D3DRS_DESTBLEND]));
      break;
    case D3DRS_ALPHATESTENABLE:
    case D3DRS_ALPHAFUNC:
    case D3DRS_ALPHAREF:
      block_.modes[1] = rs[D3DRS_ALPHATESTENABLE] ? static_cast<int>(rs[D3DRS_ALPHAFUNC]) : 0;
      block_.modes[2] = static_cast<int>(std::min<DWORD>(rs[D3DRS_ALPHAREF], 255));
      blockDirty_ = true;
      break;
    case D3DRS_FOGENABLE:
    case D3DRS_FOGTABLEMODE:
    case D3DRS_FOGVERTEXMODE: {
      // Fog is computed per pixel from the eye-space depth in either mode.
      const DWORD mode =
          rs[D3DRS_FOGTABLEMODE] != D3DFOG_NONE ? rs[D3DRS_FOGTABLEMODE] : rs[D3DRS_FOGVERTEXMODE];
      block_.modes[0] = rs[D3DRS_FOGENABLE] ? static_cast<int>(mode) : 0;
      blockDirty_ = true;
      break;
    }
    case D3DRS_FOGCOLOR:
      ColorToFloats(rs[state], block_.fogColor);
      blockDirty_ = true;
      break;
    case D3DRS_FOGSTART:
    case D3DRS_FOGEND:
    case D3DRS_FOGDENSITY:
      block_.fogParameters[0] = AsFloat(rs[D3DRS_FOGSTART]);
      block_.fogParameters[1] = AsFloat(rs[D3DRS_FOGEND]);
      block_.fogParameters[2] = AsFloat(rs[D3DRS_FOGDENSITY]);
      blockDirty_ = true;
      break;
    case D3DRS_SPECULARENABLE:
      block_.switches[2] = rs[state] ? 1 : 0;
      blockDirty_ = true;
      break;
    case D3DRS_LIGHTING:
      block_.switches[1] = rs[state] ? 1 : 0;
      blockDirty_ = true;
      break;
    case D3DRS_AMBIENT:
      ColorToFloats(rs[state], block_.globalAmbient);
      blockDirty_ = true;
      break;
    default:
      // Dithering has no meaning on 8-bit channels, Phong shading is Gouraud as on the
      // original platform, and texture wrapping only changes how coordinates that cross an
      // edge are interpolated: they are kept and take no effect.
      break;
  }
}

void GlDevice::ApplySampler() {
  const bool linearMag = samplerStates_[0] == D3DTEXF_LINEAR;
  const bool linearMin = samplerStates_[1] == D3DTEXF_LINEAR;
  GLenum minFilter = linearMin ? GL_LINEAR : GL_NEAREST;
  if (samplerStates_[2] == D3DTEXF_POINT) {
    minFilter = linearMin ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
  } else if (samplerStates_[2] == D3DTEXF_LINEAR) {
    minFilter = linearMin ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
  }
  glSamplerParameteri(sampler_, GL_TEXTURE_MAG_FILTER, linearMag ? GL_LINEAR : GL_NEAREST);
  glSamplerParameteri(sampler_, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(minFilter));
}

void GlDevice::AttachTargets() {
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  GlSurface* color = AsSurface(color_.get());
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                         color->texture()->name(), static_cast<GLint>(color->level()));
  GlSurface* depth = AsSurface(depth_.get());
  const GLuint depthName = depth ? depth->renderbuffer() : 0;
  const bool stencil = depth && HasStencil(depth->format());
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthName);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                            stencil ? depthName : 0);
  D3DVIEWPORT8 whole;
  whole.Width = color->width();
  whole.Height = color->height();
  SetViewport(&whole);
}

void GlDevice::UpdateViewportBlock() {
  const float width = static_cast<float>(viewport_.Width);
  const float height = static_cast<float>(viewport_.Height);
  block_.viewport[0] = static_cast<float>(viewport_.X);
  block_.viewport[1] = static_cast<float>(viewport_.Y);
  block_.viewport[2] = 2.0f / width;
  block_.viewport[3] = 2.0f / height;
  block_.pixelShift[0] = 2.0f * kPixelCentre / width;
  block_.pixelShift[1] = 2.0f * kPixelCentre / height;
  block_.pixelShift[2] = kPixelCentre;
  blockDirty_ = true;
}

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

HRESULT GlDevice::Present(const RECT*, const RECT*, HWND, const void*) {
  if (CheckCooperation() != Cooperation::Operational) return D3DERR_DEVICELOST;
  if (window_->settings().mode != WindowMode::Hidden) {
    int width = 0;
    int height = 0;
    SDL_GL_GetDrawableSize(window_->handle(), &width, &height);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, presentFramebuffer_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    const auto backWidth = static_cast<GLint>(parameters_.BackBufferWidth);
    const auto backHeight = static_cast<GLint>(parameters_.BackBufferHeight);
    glBlitFramebuffer(0, 0, backWidth, backHeight, 0, height, width, 0, GL_COLOR_BUFFER_BIT,
                      GL_LINEAR);
    SDL_GL_SwapWindow(window_->handle());
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  }
  if (pacer_) pacer_->WaitForRetrace();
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
    glClearDepth(z);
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
    glClear(mask);
    if (partial) glDisable(GL_SCISSOR_TEST);
  }
  if (flags & D3DCLEAR_ZBUFFER) ApplyRenderState(D3DRS_ZWRITEENABLE);
  return D3D_OK;
}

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
  glDepthRange(viewport_.MinZ, viewport_.MaxZ);
  UpdateViewportBlock();
  return D3D_OK;
}

HRESULT GlDevice::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  if (static_cast<DWORD>(state) >= renderStates_.size()) return D3DERR_INVALIDCALL;
  if (renderStates_[state] == value) return D3D_OK;
  renderStates_[state] = value;
  ApplyRenderState(state);
  return D3D_OK;
}

HRESULT GlDevice::SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE state, DWORD value) {
  if (stage >= textures_.size()) return D3DERR_INVALIDCALL;
  if (state < D3DTSS_MAGFILTER || state > D3DTSS_MIPFILTER) return D3DERR_INVALIDCALL;
  // Stages above 0 are disabled in their default operations, so their filters show nowhere.
  if (stage != 0) return D3D_OK;
  samplerStates_[state - D3DTSS_MAGFILTER] = value;
  ApplySampler();
  return D3D_OK;
}

HRESULT GlDevice::SetTexture(DWORD stage, IDirect3DTexture8* texture) {
  if (stage >= textures_.size()) return D3DERR_INVALIDCALL;
  textures_[stage] = Ref<IDirect3DTexture8>::Share(texture);
  if (stage == 0) {
    glBindTexture(GL_TEXTURE_2D, texture ? static_cast<GlTexture*>(texture)->name() : 0);
    const int textured = texture ? 1 : 0;
    if (block_.switches[3] != textured) {
      block_.switches[3] = textured;
      blockDirty_ = true;
    }
  }
  return D3D_OK;
}

HRESULT GlDevice::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
  if (!matrix) return D3DERR_INVALIDCALL;
  switch (state) {
    case D3DTS_WORLD:
      world_ = *matrix;
      break;
    case D3DTS_VIEW:
      view_ = *matrix;
      lightsDirty_ = true;
      break;
    case D3DTS_PROJECTION:
      projection_ = *matrix;
      break;
    default:
      return D3DERR_INVALIDCALL;
  }
  transformsDirty_ = true;
  return D3D_OK;
}

HRESULT GlDevice::SetLight(DWORD index, const D3DLIGHT8* light) {
  if (!light) return D3DERR_INVALIDCALL;
  lights_[index].light = *light;
  lightsDirty_ = true;
  return D3D_OK;
}

HRESULT GlDevice::LightEnable(DWORD index, BOOL enable) {
  auto found = lights_.find(index);
  if (found == lights_.end()) found = lights_.emplace(index, LightSlot{DefaultLight()}).first;
  found->second.enabled = enable != FALSE;
  lightsDirty_ = true;
  return D3D_OK;
}

HRESULT GlDevice::SetMaterial(const D3DMATERIAL8* material) {
  if (!material) return D3DERR_INVALIDCALL;
  CopyColor(material->Diffuse, block_.materialDiffuse);
  CopyColor(material->Ambient, block_.materialAmbient);
  CopyColor(material->Specular, block_.materialSpecular);
  CopyColor(material->Emissive, block_.materialEmissive);
  block_.materialPower[0] = material->Power;
  blockDirty_ = true;
  return D3D_OK;
}

HRESULT GlDevice::SetVertexShader(DWORD fvf) {
  const DWORD position = fvf & D3DFVF_POSITION_MASK;
  if (position != D3DFVF_XYZ && position != D3DFVF_XYZRHW) return D3DERR_INVALIDCALL;
  fvf_ = fvf;
  layout_ = VertexLayout::From(fvf);
  const int pretransformed = layout_.pretransformed ? 1 : 0;
  const int diffuse = layout_.diffuse >= 0 ? 1 : 0;
  const int specular = layout_.specular >= 0 ? 1 : 0;
  if (block_.switches[0] != pretransformed || block_.vertexColors[0] != diffuse ||
      block_.vertexColors[1] != specular) {
    block_.switches[0] = pretransformed;
    block_.vertexColors[0] = diffuse;
    block_.vertexColors[1] = specular;
    blockDirty_ = true;
  }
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

void GlDevice::UpdateTransforms() {
  const D3DMATRIX worldView = Multiply(world_, view_);
  const D3DMATRIX normals = InverseTranspose(worldView);
  std::memcpy(block_.worldView, &worldView, sizeof block_.worldView);
  std::memcpy(block_.projection, &projection_, sizeof block_.projection);
  std::memcpy(block_.normalMatrix, &normals, sizeof block_.normalMatrix);
  transformsDirty_ = false;
  blockDirty_ = true;
}

void GlDevice::UpdateLights() {
  // Lights are given in world space and lit in eye space, with the view of the draw.
  int count = 0;
  for (const auto& [index, slot] : lights_) {
    if (!slot.enabled || count == kMaxActiveLights) continue;
    const D3DLIGHT8& light = slot.light;
    auto& out = block_.lights[count++];
    CopyColor(light.Diffuse, out.diffuse);
    CopyColor(light.Specular, out.specular);
    CopyColor(light.Ambient, out.ambient);
    const D3DVECTOR position = TransformPoint(light.Position, view_);
    D3DVECTOR direction = TransformDirection(light.Direction, view_);
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y +
                                   direction.z * direction.z);
    if (length > 0) direction = {direction.x / length, direction.y / length, direction.z / length};
    out.position[0] = position.x;
    out.position[1] = position.y;
    out.position[2] = position.z;
    out.position[3] = static_cast<float>(light.Type);
    out.direction[0] = direction.x;
    out.direction[1] = direction.y;
    out.direction[2] = direction.z;
    out.attenuation[0] = light.Attenuation0;
    out.attenuation[1] = light.Attenuation1;
    out.attenuation[2] = light.Attenuation2;
    out.attenuation[3] = light.Range;
    out.spot[0] = std::cos(light.Theta / 2);
    out.spot[1] = std::cos(light.Phi / 2);
    out.spot[2] = light.Falloff;
  }
  block_.modes[3] = count;
  lightsDirty_ = false;
  blockDirty_ = true;
}

void GlDevice::BindAttributes(const VertexLayout& layout, GLuint buffer, UINT stride) {
  if (attributes_.fvf == layout.fvf && attributes_.buffer == buffer &&
      attributes_.stride == stride) {
    return;
  }
  attributes_ = {layout.fvf, buffer, stride};
  BindArrayBuffer(buffer);
  const auto gap = static_cast<GLsizei>(stride);
  auto at = [](int offset) { return reinterpret_cast<const void*>(static_cast<intptr_t>(offset)); };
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
    glVertexAttribPointer(kAttributeDiffuse, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, gap,
                          at(layout.diffuse));
  } else {
    glDisableVertexAttribArray(kAttributeDiffuse);
    glVertexAttrib4f(kAttributeDiffuse, 1, 1, 1, 1);
  }
  if (layout.specular >= 0) {
    glEnableVertexAttribArray(kAttributeSpecular);
    glVertexAttribPointer(kAttributeSpecular, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, gap,
                          at(layout.specular));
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

void GlDevice::ForgetBufferBindings() {
  attributes_ = {};
  arrayBuffer_ = 0;
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void GlDevice::PrepareDraw(const VertexLayout& layout, GLuint buffer, UINT stride) {
  if (transformsDirty_) UpdateTransforms();
  if (lightsDirty_) UpdateLights();
  if (blockDirty_) {
    program_.Upload(block_);
    blockDirty_ = false;
  }
  BindAttributes(layout, buffer, stride);
}

HRESULT GlDevice::DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT primitives) {
  const UINT count = VertexCount(type, primitives);
  if (count == 0) return D3D_OK;
  auto* buffer = static_cast<GlVertexBuffer*>(streamSource_.get());
  if (!buffer || fvf_ == 0 || streamStride_ == 0) return D3DERR_INVALIDCALL;
  const UINT available = buffer->length() / streamStride_;
  if (startVertex > available || count > available - startVertex) return D3DERR_INVALIDCALL;
  PrepareDraw(layout_, buffer->name(), streamStride_);
  glDrawArrays(PrimitiveMode(type), static_cast<GLint>(startVertex), static_cast<GLsizei>(count));
  ForgetBufferBindings();
  return D3D_OK;
}

HRESULT GlDevice::DrawIndexedPrimitive(D3DPRIMITIVETYPE type, UINT, UINT, UINT startIndex,
                                       UINT primitives) {
  const UINT count = VertexCount(type, primitives);
  if (count == 0) return D3D_OK;
  auto* buffer = static_cast<GlVertexBuffer*>(streamSource_.get());
  auto* indices = static_cast<GlIndexBuffer*>(indices_.get());
  if (!buffer || !indices || fvf_ == 0 || streamStride_ == 0) return D3DERR_INVALIDCALL;
  // Refuses any draw whose indices could reach past the vertices.
  const UINT available = buffer->length() / streamStride_;
  if (startIndex > indices->count() || count > indices->count() - startIndex ||
      static_cast<std::uint64_t>(indices->maxIndex()) + baseVertex_ >= available) {
    return D3DERR_INVALIDCALL;
  }
  PrepareDraw(layout_, buffer->name(), streamStride_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices->name());
  const GLenum indexType = indices->indexSize() == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT;
  glDrawElementsBaseVertex(
      PrimitiveMode(type), static_cast<GLsizei>(count), indexType,
      reinterpret_cast<const void*>(static_cast<uintptr_t>(startIndex) * indices->indexSize()),
      static_cast<GLint>(baseVertex_));
  ForgetBufferBindings();
  return D3D_OK;
}

HRESULT GlDevice::DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT primitives, const void* vertices,
                                  UINT stride) {
  const UINT count = VertexCount(type, primitives);
  if (count == 0) return D3D_OK;
  if (!vertices || stride == 0 || fvf_ == 0) return D3DERR_INVALIDCALL;
  BindArrayBuffer(streamVertices_.name());
  const std::size_t offset = streamVertices_.Append(vertices, std::size_t{count} * stride, stride);
  PrepareDraw(layout_, streamVertices_.name(), stride);
  glDrawArrays(PrimitiveMode(type), static_cast<GLint>(offset / stride),
               static_cast<GLsizei>(count));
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
  if (!indices || !vertexData || stride == 0 || fvf_ == 0) return D3DERR_INVALIDCALL;
  if (indexFormat != D3DFMT_INDEX16 && indexFormat != D3DFMT_INDEX32) return D3DERR_INVALIDCALL;
  const UINT indexSize = indexFormat == D3DFMT_INDEX32 ? 4 : 2;
  const std::uint64_t vertexCount = std::uint64_t{minIndex} + vertices;
  if (MaxIndex(indices, count, indexSize) >= vertexCount) return D3DERR_INVALIDCALL;
  BindArrayBuffer(streamVertices_.name());
  const std::size_t vertexOffset =
      streamVertices_.Append(vertexData, static_cast<std::size_t>(vertexCount) * stride, stride);
  PrepareDraw(layout_, streamVertices_.name(), stride);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, streamIndices_.name());
  const std::size_t indexOffset =
      streamIndices_.Append(indices, std::size_t{count} * indexSize, indexSize);
  glDrawElementsBaseVertex(PrimitiveMode(type), static_cast<GLsizei>(count),
                           indexSize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                           reinterpret_cast<const void*>(indexOffset),
                           static_cast<GLint>(vertexOffset / stride));
  streamSource_.Reset();
  indices_.Reset();
  return D3D_OK;
}

HRESULT GlDevice::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                D3DPOOL pool, IDirect3DTexture8** texture) {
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
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels);
  glBindSampler(0, 0);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

  // The image's own pipeline: pre-transformed, textured, nothing else; coverage adds to the
  // target's alpha so that text drawn on a transparent target keeps its shape there.
  const FixedFunctionBlock saved = block_;
  block_.switches[0] = 1;
  block_.switches[1] = block_.switches[2] = 0;
  block_.switches[3] = 1;
  block_.modes[0] = block_.modes[1] = 0;
  block_.vertexColors[0] = 1;
  program_.Upload(block_);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_SCISSOR_TEST);
  glScissor(left, top, right - left, bottom - top);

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
                 streamVertices_.name(), sizeof(Vertex));
  glDrawArrays(GL_TRIANGLE_STRIP, static_cast<GLint>(offset / sizeof(Vertex)), 4);

  glDisable(GL_SCISSOR_TEST);
  glDeleteTextures(1, &image);
  glBindSampler(0, sampler_);
  auto* bound = static_cast<GlTexture*>(textures_[0].get());
  glBindTexture(GL_TEXTURE_2D, bound ? bound->name() : 0);
  block_ = saved;
  blockDirty_ = true;
  for (auto state :
       {D3DRS_ZENABLE, D3DRS_CULLMODE, D3DRS_FILLMODE, D3DRS_ALPHABLENDENABLE, D3DRS_SRCBLEND}) {
    ApplyRenderState(state);
  }
}
