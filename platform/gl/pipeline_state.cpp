// PipelineState, in this order: helpers (pixel-centre bias, float bits, the GL values of blend
// factors and compare functions, the default light); defaults and Reapply; sampler and texture
// stage; vertex layout; Flush, which uploads the uniform block; render states (SetRenderState,
// ApplyRenderState); samplers; the viewport; transforms, lights and material, with their updates
// of the block.
#include "platform/gl/pipeline_state.h"

#include <cmath>
#include <cstring>

#include "platform/gl/formats.h"
#include "platform/gl/gl_dialect.h"
#include "platform/gl/matrix_math.h"

namespace {

// Pre-transformed vertices land half a pixel short of OpenGL's pixel centres, so that Direct3D's
// centres (at whole coordinates) meet OpenGL's; the small bias keeps edges that fall exactly on a
// centre inside on the top and left and outside on the bottom and right, as Direct3D's rule has.
constexpr float kPixelCentre = 0.5f - 1.0f / 256.0f;

// Direct3D passes float render states as the raw bits of a DWORD, so the bytes are copied, not
// converted: 0x3F800000 becomes 1.0f.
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

void CopyColor(const D3DCOLORVALUE& color, float out[4]) {
  out[0] = color.r;
  out[1] = color.g;
  out[2] = color.b;
  out[3] = color.a;
}

// The default covers D3DBLEND_ONE and also values not listed here.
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

// The default covers D3DCMP_ALWAYS and values outside the enumeration, such as 0, so an unknown
// function lets everything pass.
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

// The light Direct3D uses for an index that is enabled without ever being set.
D3DLIGHT8 DefaultLight() {
  D3DLIGHT8 light;
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Diffuse = {1, 1, 1, 0};
  light.Direction = {0, 0, 1};
  return light;
}

}  // namespace

// Needs a current context. The sampler object bound to unit 0 overrides the wrap and filter
// settings of whatever texture is bound there; its filters are set later, by ApplySampler.
PipelineState::PipelineState() {
  glGenSamplers(1, &sampler_);
  glBindSampler(0, sampler_);
  glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glSamplerParameteri(sampler_, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glFrontFace(GL_CCW);
}

PipelineState::~PipelineState() { glDeleteSamplers(1, &sampler_); }

// Writes the array directly and then reapplies, since SetRenderState would skip a value equal to
// the stored one even if OpenGL held something else. States not named here become 0. The viewport
// is left as it is.
void PipelineState::RestoreDefaults(bool autoDepth) {
  renderStates_.fill(0);
  auto& rs = renderStates_;
  rs[D3DRS_ZENABLE] = autoDepth ? D3DZB_TRUE : D3DZB_FALSE;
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
  // One state stands for its group: D3DRS_SRCBLEND also sends the destination factor,
  // D3DRS_ALPHATESTENABLE the function and reference, D3DRS_FOGENABLE both fog modes, and
  // D3DRS_FOGSTART the end and density.
  Reapply({D3DRS_ZENABLE, D3DRS_FILLMODE, D3DRS_ZWRITEENABLE, D3DRS_ALPHATESTENABLE, D3DRS_SRCBLEND,
           D3DRS_CULLMODE, D3DRS_ZFUNC, D3DRS_ALPHABLENDENABLE, D3DRS_FOGENABLE,
           D3DRS_SPECULARENABLE, D3DRS_FOGCOLOR, D3DRS_FOGSTART, D3DRS_LIGHTING, D3DRS_AMBIENT});
  samplerStates_ = {D3DTEXF_POINT, D3DTEXF_POINT, D3DTEXF_NONE};
  ApplySampler();
  SetTextured(false, false);
  SetVertexLayout(VertexLayout::From(0));
  world_ = view_ = projection_ = Identity();
  lights_.clear();
  const D3DMATERIAL8 black{};
  SetMaterial(&black);
  // The matrices and lights were replaced without their setters, so the next Flush has to rebuild
  // everything derived from them.
  transformsDirty_ = lightsDirty_ = blockDirty_ = true;
}

void PipelineState::Reapply(std::initializer_list<D3DRENDERSTATETYPE> states) {
  for (auto state : states) ApplyRenderState(state);
}

// The three filter states are consecutive values, so the difference is the array index:
// D3DTSS_MINFILTER goes to slot 1. Other stage states are rejected before anything is stored.
HRESULT PipelineState::SetSamplerState(D3DTEXTURESTAGESTATETYPE state, DWORD value) {
  if (state < D3DTSS_MAGFILTER || state > D3DTSS_MIPFILTER) return D3DERR_INVALIDCALL;
  samplerStates_[state - D3DTSS_MAGFILTER] = value;
  ApplySampler();
  return D3D_OK;
}

void PipelineState::SetTextured(bool textured, bool alphaOne) {
  // 0 is untextured, 1 uses the texture's own alpha and 2 reads alpha as one; without a texture
  // alphaOne makes no difference.
  const int value = !textured ? 0 : alphaOne ? 2 : 1;
  if (block_.switches[3] == value) return;
  block_.switches[3] = value;
  blockDirty_ = true;
}

void PipelineState::SetVertexLayout(const VertexLayout& layout) {
  const int pretransformed = layout.pretransformed ? 1 : 0;
  // A negative offset means the vertex lacks the colour; offset 0 counts as present.
  const int diffuse = layout.diffuse >= 0 ? 1 : 0;
  const int specular = layout.specular >= 0 ? 1 : 0;
  // Compared first, so that draws sharing a layout cause no new upload of the block.
  if (block_.switches[0] != pretransformed || block_.vertexColors[0] != diffuse ||
      block_.vertexColors[1] != specular) {
    block_.switches[0] = pretransformed;
    block_.vertexColors[0] = diffuse;
    block_.vertexColors[1] = specular;
    blockDirty_ = true;
  }
}

// The order matters: both updates set blockDirty_, so they must run before it is tested. After a
// lone SetTransform only transformsDirty_ is set, and it is UpdateTransforms that brings about the
// upload. With nothing dirty this makes no GL call.
void PipelineState::Flush(const FixedFunctionProgram& program) {
  if (transformsDirty_) UpdateTransforms();
  if (lightsDirty_) UpdateLights();
  if (blockDirty_) {
    program.Upload(block_);
    blockDirty_ = false;
  }
}

HRESULT PipelineState::SetRenderState(D3DRENDERSTATETYPE state, DWORD value) {
  // Keeps the index inside the 256 entries; 256 itself is already refused.
  if (static_cast<DWORD>(state) >= renderStates_.size()) return D3DERR_INVALIDCALL;
  // This shortcut trusts that OpenGL still matches the stored value, which is why code that
  // changes GL state behind this class must call Reapply.
  if (renderStates_[state] == value) return D3D_OK;
  renderStates_[state] = value;
  ApplyRenderState(state);
  return D3D_OK;
}

// Works from the stored values alone, so states that share one GL call or block entry can be
// handled together, whichever of them changed. Cases that write to the block mark it dirty and
// reach the program at the next Flush; the others take effect in OpenGL at once.
void PipelineState::ApplyRenderState(D3DRENDERSTATETYPE state) {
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
      gl_dialect::PolygonMode(rs[state] == D3DFILL_WIREFRAME);
      break;
    case D3DRS_CULLMODE:
      // Window coordinates here run like Direct3D's screen (y down), where OpenGL's
      // counter-clockwise front face is Direct3D's clockwise triangle.
      if (rs[state] == D3DCULL_NONE) {
        glDisable(GL_CULL_FACE);
      } else {
        glEnable(GL_CULL_FACE);
        // D3DCULL_CW removes clockwise triangles, which are OpenGL's front faces here; any other
        // value except D3DCULL_NONE removes the back faces.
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
      // OpenGL takes both factors in one call, so a change to either sends the pair.
      glBlendFunc(BlendFactor(rs[D3DRS_SRCBLEND]), BlendFactor(rs[D3DRS_DESTBLEND]));
      break;
    case D3DRS_ALPHATESTENABLE:
    case D3DRS_ALPHAFUNC:
    case D3DRS_ALPHAREF:
      // A disabled test is stored as function 0, so the block needs no separate switch; changing
      // the function while the test is off keeps 0 here but remembers the value for later.
      block_.modes[1] = rs[D3DRS_ALPHATESTENABLE] ? static_cast<int>(rs[D3DRS_ALPHAFUNC]) : 0;
      // Limits the reference to the range of an 8-bit alpha: 300 becomes 255.
      block_.modes[2] = static_cast<int>(std::min<DWORD>(rs[D3DRS_ALPHAREF], 255));
      blockDirty_ = true;
      break;
    case D3DRS_FOGENABLE:
    case D3DRS_FOGTABLEMODE:
    case D3DRS_FOGVERTEXMODE: {
      // Fog is computed per pixel from the eye-space depth in either mode.
      const DWORD mode =
          rs[D3DRS_FOGTABLEMODE] != D3DFOG_NONE ? rs[D3DRS_FOGTABLEMODE] : rs[D3DRS_FOGVERTEXMODE];
      // Table fog wins over vertex fog when both are set. Disabled fog is stored as 0, the value
      // of D3DFOG_NONE.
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

// OpenGL folds the minification and mipmap filters into one value, so both are combined here:
// linear minification with D3DTEXF_POINT between levels gives GL_LINEAR_MIPMAP_NEAREST. With
// D3DTEXF_NONE the filter has no mipmap part and only the base level is sampled. Magnification and
// minification values other than D3DTEXF_LINEAR count as nearest.
void PipelineState::ApplySampler() {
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

void PipelineState::SetViewport(const D3DVIEWPORT8& viewport) {
  const float width = static_cast<float>(viewport.Width);
  const float height = static_cast<float>(viewport.Height);
  block_.viewport[0] = static_cast<float>(viewport.X);
  block_.viewport[1] = static_cast<float>(viewport.Y);
  block_.viewport[2] = 2.0f / width;
  block_.viewport[3] = 2.0f / height;
  block_.pixelShift[0] = 2.0f * kPixelCentre / width;
  block_.pixelShift[1] = 2.0f * kPixelCentre / height;
  block_.pixelShift[2] = kPixelCentre;
  blockDirty_ = true;
}

// A null matrix or an unsupported state returns before anything is stored or marked dirty.
HRESULT PipelineState::SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) {
  if (!matrix) return D3DERR_INVALIDCALL;
  switch (state) {
    case D3DTS_WORLD:
      world_ = *matrix;
      break;
    case D3DTS_VIEW:
      view_ = *matrix;
      // Lights are kept in world space and moved to eye space with this matrix, so a new view
      // makes their block entries stale; a new world matrix does not.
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

// A first use of the index creates a slot that is disabled; setting an existing light again keeps
// its enabled flag.
HRESULT PipelineState::SetLight(DWORD index, const D3DLIGHT8* light) {
  if (!light) return D3DERR_INVALIDCALL;
  lights_[index].light = *light;
  lightsDirty_ = true;
  return D3D_OK;
}

HRESULT PipelineState::LightEnable(DWORD index, BOOL enable) {
  auto found = lights_.find(index);
  // Even disabling an unknown index creates its slot, filled with the default light.
  if (found == lights_.end()) found = lights_.emplace(index, LightSlot{DefaultLight()}).first;
  found->second.enabled = enable != FALSE;
  lightsDirty_ = true;
  return D3D_OK;
}

HRESULT PipelineState::SetMaterial(const D3DMATERIAL8* material) {
  if (!material) return D3DERR_INVALIDCALL;
  CopyColor(material->Diffuse, block_.materialDiffuse);
  CopyColor(material->Ambient, block_.materialAmbient);
  CopyColor(material->Specular, block_.materialSpecular);
  CopyColor(material->Emissive, block_.materialEmissive);
  // Only the first component carries the power; the array pads it to the 16 bytes of a block
  // member.
  block_.materialPower[0] = material->Power;
  blockDirty_ = true;
  return D3D_OK;
}

// With row vectors the world matrix comes first in the product. The copies rely on D3DMATRIX being
// sixteen consecutive floats, as the block's arrays are.
void PipelineState::UpdateTransforms() {
  const D3DMATRIX worldView = Multiply(world_, view_);
  const D3DMATRIX normals = InverseTranspose(worldView);
  std::memcpy(block_.worldView, &worldView, sizeof block_.worldView);
  std::memcpy(block_.projection, &projection_, sizeof block_.projection);
  std::memcpy(block_.normalMatrix, &normals, sizeof block_.normalMatrix);
  transformsDirty_ = false;
  blockDirty_ = true;
}

void PipelineState::UpdateLights() {
  // Lights are given in world space and lit in eye space, with the view of the draw.
  int count = 0;
  // The map runs in ascending index order and enabled lights are packed from the front: with 0, 3
  // and 7 enabled they fill entries 0, 1 and 2, and the count is 3. Once kMaxActiveLights are
  // taken, those with higher indices are left out.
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
    // The view may scale, so the direction is normalised after the transform. A zero direction
    // stays zero instead of being divided by zero.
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
    // Theta and Phi are full cone angles, while the angle from the axis is half of that: a Theta
    // of 90 degrees stores cos(45 degrees), about 0.707.
    out.spot[0] = std::cos(light.Theta / 2);
    out.spot[1] = std::cos(light.Phi / 2);
    out.spot[2] = light.Falloff;
  }
  // Entries past the count keep data from earlier updates; this number says how many are current.
  block_.modes[3] = count;
  lightsDirty_ = false;
  blockDirty_ = true;
}
