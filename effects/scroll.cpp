/*
 * Scrolls a text file up the screen on a gently twisting sheet. The constructor makes the font,
 * loads the text and lays it out into lines with page positions. Render turns elapsed time into a
 * page position, UpdateStrips renders the lines near it into a short queue of textures, and
 * DrawStrips draws those as curved grids. UpdateStrips has to run first, since it points the
 * device at strip textures and DrawStrips selects the slot again. The strips and cursor_ carry
 * over between frames.
 */
#include "effects/scroll.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "archive/archive.h"
#include "archive/load_failure.h"
#include "effects/effect_support.h"
#include "effects/grid_indices.h"
#include "script/effect_registry.h"
#include "script/show_budget.h"
#include "stage/display.h"
#include "stage/render_targets.h"

namespace {

const EffectFactoryFor<Scroll> factory;
const RegisterEffect registration("Scroll", factory);

// The factor 1.953125e-6 in Render is 1 / (512 × 1000) and depends on this height.
constexpr std::int64_t kStripHeight = 512;
constexpr std::size_t kStripCount = 3;
constexpr float kRecycleDistance = 1.5f;  // strips behind pos by this much are reused
// kGridStep is 1/9 and the 1.1111112f in DrawStrips is 10/9, both tied to this count.
constexpr int kGridSize = 10;             // vertices along each side of a strip
constexpr float kGridStep = 0.11111111f;

// The order position, normal, texture coordinates has to match kVertexFormat, as the array goes to
// the device as raw memory.
struct Vertex {
  float x, y, z, nx, ny, nz, u, v;
};
constexpr DWORD kVertexFormat = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;

Ref<ID3DXFont> MakeFont(IDirect3DDevice8* device) {
  const LOGFONT description = ScrollFontDescription();
  Ref<ID3DXFont> font;
  if (device == nullptr || FAILED(D3DXCreateFontIndirect(device, &description, font.Receive()))) {
    throw LoadFailure("Unable to create font");
  }
  return font;
}

// A 512 × 512 render-target texture for a strip, none when the device cannot make it.
Ref<IDirect3DTexture8> MakeStripTexture(IDirect3DDevice8* device) {
  UINT width = kScrollPageWidth, height = kStripHeight, levels = 1;
  // The strip needs an alpha channel, as DrawStrips blends it over the slot by its alpha.
  D3DFORMAT format = D3DFMT_A4R4G4B4;
  D3DXCheckTextureRequirements(device, &width, &height, &levels, D3DUSAGE_RENDERTARGET, &format,
                               D3DPOOL_DEFAULT);
  Ref<IDirect3DTexture8> texture;
  device->CreateTexture(width, height, levels, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT,
                        texture.Receive());
  return texture;
}

D3DCOLORVALUE White() { return {1.0f, 1.0f, 1.0f, 1.0f}; }

}  // namespace

// output_ has to be initialised before font_, which is made on its device, and speed_ before
// Layout, which derives the duration from it.
Scroll::Scroll(const ParamList& params, const ShowServices& services)
    : output_(services), font_(MakeFont(output_.device())), speed_(ParamAt(params, 1).integer) {
  const std::string_view name = NameOf(ParamAt(params, 0));
  ByteBuffer text;
  LoadEffectFile(services, name, text);
  const std::string_view view(reinterpret_cast<const char*>(text.data()), text.size());
  if (services.budget != nullptr) services.budget->ChargeText(name, CountTextLines(view));
  Layout(view);
}

void Scroll::Layout(std::string_view text) {
  ScrollPage page = LayOutScrollText(*font_, text);
  lines_ = std::move(page.lines);
  duration_ = ScrollDuration(page.height, speed_);
}

bool Scroll::Ended(std::int32_t elapsed) const { return elapsed >= duration_; }

bool Scroll::Render(std::int32_t elapsed) {
  if (Ended(elapsed)) return false;
  if (output_.device() == nullptr || output_.targets().Count() == 0) {
    return true;
  }
  // Pages of 512 pixels scrolled since the start; the page's top starts just below the screen.
  const float pos = static_cast<float>(std::int64_t{elapsed} * speed_) * 1.953125e-6f - 1.05f;
  // At a speed of 100, 5120 ms scroll 512 pixels, or one page, so pos goes from -1.05 to -0.05.
  UpdateStrips(pos);
  DrawStrips(pos);
  return true;
}

void Scroll::UpdateStrips(float pos) {
  if (!strips_.empty() && pos - strips_.front().position < kRecycleDistance) return;
  std::vector<Ref<IDirect3DTexture8>> spare;
  while (!strips_.empty() && pos - strips_.front().position >= kRecycleDistance) {
    spare.push_back(std::move(strips_.front().texture));
    strips_.pop_front();
  }
  // When no strip is left, the new ones may start anywhere on the page, so the search for lines
  // begins again at the first.
  if (strips_.empty()) cursor_ = 0;
  IDirect3DDevice8* device = output_.device();
  while (strips_.size() < kStripCount) {
    float p;
    if (!strips_.empty()) {
      p = strips_.back().position + 1.0f;
    } else {
      // Puts the first strip 0.5 to 1.5 behind pos, so it is not due for reuse at once: pos 0.2
      // gives -1 and pos 0.7 gives 0. Three strips then reach more than 1.5 past pos.
      const float whole = std::floor(pos);
      p = pos - whole < 0.5f ? whole - 1.0f : whole;
    }
    const std::int64_t top = static_cast<std::int64_t>(p) * kStripHeight;
    const std::int64_t bottom = top + kStripHeight;
    while (cursor_ < lines_.size() && lines_[cursor_].rect.bottom < top) ++cursor_;

    Ref<IDirect3DTexture8> texture;
    if (!spare.empty()) {
      texture = std::move(spare.front());
      spare.erase(spare.begin());
    } else {
      texture = MakeStripTexture(device);
      if (!texture) return;
    }
    Ref<IDirect3DSurface8> surface;
    if (FAILED(texture->GetSurfaceLevel(0, surface.Receive()))) {
      texture = {};
    } else {
      device->SetRenderTarget(surface.get(), nullptr);
      surface = {};
      device->SetRenderState(D3DRS_ZENABLE, FALSE);
      device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
      // Transparent black, so that only the text covers the slot's picture when the strip is
      // blended.
      device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00000000, 0.0f, 0);
      DrawLines(top, bottom);
      device->SetRenderState(D3DRS_ZENABLE, TRUE);
      device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    }
    strips_.push_back({p, std::move(texture)});
  }
}

// The lines that reach into page rows top to bottom, into the current target. A line that
// crosses the lower edge is drawn cut here and again, from the same cursor, in the next strip.
void Scroll::DrawLines(std::int64_t top, std::int64_t bottom) {
  for (std::size_t i = cursor_; i < lines_.size() && lines_[i].rect.top < bottom; ++i) {
    // cursor_ moves past lines that end inside this strip, by at most one a turn, so it is no
    // greater than i when read here.
    if (lines_[cursor_].rect.bottom < bottom) ++cursor_;
    // A line at page rows 500 to 530 is drawn at 500 in the strip of rows 0 to 512 and at -12 in
    // the next.
    RECT rect = lines_[i].rect;
    rect.top = static_cast<LONG>(rect.top - top);
    rect.bottom = static_cast<LONG>(rect.bottom - top);
    font_->DrawTextA(lines_[i].text.data(), static_cast<INT>(lines_[i].text.size()), &rect,
                     DT_SINGLELINE, 0xFFFFFFFF);
  }
}

void Scroll::DrawStrips(float pos) {
  IDirect3DDevice8* device = output_.device();
  RenderTargets& targets = output_.targets();
  targets.Select(static_cast<UINT>(target), 0);
  // A slot that cannot be selected leaves the device on the last strip: back to the slot
  // selected before.
  if (targets.Current() != static_cast<UINT>(target)) targets.Select(targets.Current(), 0);
  // Only depth is cleared, as the slot's picture stays visible behind the text.
  device->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0);

  device->SetRenderState(D3DRS_DITHERENABLE, TRUE);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_PHONG);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  for (auto filter : {D3DTSS_MAGFILTER, D3DTSS_MINFILTER, D3DTSS_MIPFILTER}) {
    device->SetTextureStageState(0, filter, D3DTEXF_LINEAR);
  }

  D3DXMATRIX view, projection;
  // From 12 units away a 45-degree view shows 12 × tan(22.5°) = 4.97 units up and down, so one
  // strip, 10 units high, about fills the height.
  const D3DXVECTOR3 eye(0, 0, 12), at(0, 0, 0), up(0, 1, 0);
  D3DXMatrixLookAtRH(&view, &eye, &at, &up);
  device->SetTransform(D3DTS_VIEW, &view);
  D3DXMatrixPerspectiveFovRH(&projection, 0.7853982f, targets.AspectRatio(targets.Current()), 1.0f,
                             1000.0f);
  device->SetTransform(D3DTS_PROJECTION, &projection);

  D3DLIGHT8 light;
  light.Type = D3DLIGHT_POINT;
  light.Diffuse = light.Specular = light.Ambient = White();
  light.Position = {0, 0, 12};
  light.Range = 1000.0f;
  light.Attenuation0 = 1.0f;
  device->SetLight(0, &light);
  device->LightEnable(0, TRUE);
  D3DMATERIAL8 material;
  material.Diffuse = material.Ambient = material.Specular = White();
  device->SetMaterial(&material);
  device->SetVertexShader(kVertexFormat);

  static const std::vector<std::uint16_t> indices = GridIndices(kGridSize, kGridSize);
  std::vector<Vertex> vertices(kGridSize * kGridSize);
  for (const Strip& strip : strips_) {
    D3DXMATRIX world;
    // A strip level with pos spans y from 5 to -5. At the reuse distance of 1.5 its top is at 20
    // and its bottom at 10, out of view above.
    D3DXMatrixTranslation(&world, -5.0f, (pos - strip.position) * 10.0f + 5.0f, 0.0f);
    device->SetTransform(D3DTS_WORLD, &world);
    // Each row is the same segment turned about the strip's upright centre line; the last row
    // of one strip and the first of the next get the same angle, so the strips meet.
    const float q = pos + strip.position;
    for (int i = 0; i < kGridSize; ++i) {
      // 0.5235988 is 30 degrees, the largest turn either way. q contains pos, so the twist changes
      // while the text scrolls.
      const float angle =
          0.5235988f * std::sin(1.3089969f * (q + static_cast<float>(i) * kGridStep));
      for (int j = 0; j < kGridSize; ++j) {
        // k runs from -5 to 5 across the strip; the 5 added to x below is taken off by the world
        // translation, which centres the strip on x = 0.
        const float k = static_cast<float>(j) * 1.1111112f - 5.0f;
        vertices[i * kGridSize + j] = {5.0f + k * std::cos(angle),
                                       -1.1111112f * static_cast<float>(i),
                                       k * std::sin(angle),
                                       0.0f,
                                       0.0f,
                                       1.0f,
                                       static_cast<float>(j) * kGridStep,
                                       static_cast<float>(i) * kGridStep};
      }
    }
    device->SetTexture(0, strip.texture.get());
    device->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, static_cast<UINT>(vertices.size()),
                                   static_cast<UINT>(indices.size() / 3), indices.data(),
                                   D3DFMT_INDEX16, vertices.data(), sizeof(Vertex));
  }
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
}
