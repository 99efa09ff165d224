/*
 * Starts one player show for the whole test process and gives the effect tests their means to draw
 * and look at a frame. The show reads its files from an archive built here, and its device and
 * render targets are shared by all tests, so each test's set-up first puts the targets and texture
 * filters back to a known state. A test then makes an effect through the registry, draws single
 * frames with it and reads the surface back as pixels. A last check draws probe quads and infers
 * from their colours which render states the effect left behind.
 */
#include "effect_fixture.h"

#include <cstring>

#include "script/effect_registry.h"
#include "support/player_show.h"
#include "support/test_files.h"
#include "tools/common/archive_writer.h"
#include "tools/script_text/texture_list_text.h"

namespace {

// A 64 × 64 picture of four coloured quarters: red and green above, blue and white below.
std::vector<std::uint8_t> PatternBmp() {
  return Bmp24(64, 64, [](int x, int y) {
    const bool right = x >= 32;
    return y >= 32 ? (right ? 0xFFFFFFu : 0x0000FFu) : (right ? 0x00FF00u : 0xFF0000u);
  });
}

}  // namespace

void EffectTest::SetUpTestSuite() {
  // GoogleTest calls this once for each suite, but the static makes the archive and starts the
  // show just the first time. A failed start is remembered too, so each later suite fails at the
  // assertion.
  static const bool ready = [] {
    ArchiveWriter writer(true);
    const std::string list = std::string(kPatternName) + " 0 0 0\n";
    writer.Add(StoredFile("textures.script", CompileTextureList(list, "textures.txt")));
    writer.Add(StoredFile(kPatternName, PatternBmp()));
    writer.Add(StoredFile(kCreditsName, std::string_view(kCreditsText)));
    writer.Add(StoredFile(kLineEndsName, std::string_view(kLineEndsText)));
    return StartPlayerShow(writer, kWidth, kHeight);
  }();
  ASSERT_TRUE(ready);
}

void EffectTest::SetUp() {
  // A fatal failure leaves SetUp here, before the calls below use the device, and GoogleTest then
  // skips the test body.
  ASSERT_NE(device(), nullptr);
  // Off-screen slots of earlier tests are gone and slot 0 is current.
  for (UINT slot = 1; slot < targets().Count(); ++slot) targets().Release(slot);
  targets().SetAutoClear(0, true);
  targets().Select(0, 0);
  // Effects leave the filters as they set them ("Scroll" leaves them linear): every test starts
  // from the device's defaults, whatever ran before it.
  device()->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_POINT);
  device()->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_POINT);
  device()->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_NONE);
}

std::unique_ptr<Effect> EffectTest::Make(const std::string& name, const ParamList& params,
                                         std::int32_t target) {
  auto effect = EffectRegistry::Instance().Create(name, params, 0, PlayerShowServices());
  // An effect that could not be created is handed back as null for the test to check.
  if (effect) effect->target = target;
  return effect;
}

bool EffectTest::Frame(Effect& effect, std::int32_t elapsed, D3DCOLOR background) {
  targets().ArmClears();
  device()->BeginScene();
  targets().Select(0, 0);
  // The rectangle's right and bottom edges are exclusive: rows 60 to 419 are filled, 360 in all,
  // and the bars above and below are left out.
  const D3DRECT viewport = {0, static_cast<LONG>(kTop), static_cast<LONG>(kWidth),
                            static_cast<LONG>(kBottom)};
  device()->Clear(1, &viewport, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, background, 1.0f, 0);
  // The result is held until EndScene, so the scene is closed even when the effect reports that it
  // has ended.
  const bool going = effect.Render(elapsed);
  device()->EndScene();
  return going;
}

std::vector<std::uint32_t> EffectTest::Pixels(UINT slot) {
  // The size comes from the surface itself, which can be larger than the viewport drawn into it.
  // Callers must index with this width.
  const RenderTarget& target = targets().Slot(slot);
  D3DSURFACE_DESC description;
  target.colorSurface->GetDesc(&description);
  D3DLOCKED_RECT locked;
  EXPECT_EQ(target.colorSurface->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  std::vector<std::uint32_t> pixels(description.Width * description.Height);
  // Rows are copied one at a time because the locked pitch may exceed width × 4 bytes. The copy
  // takes four bytes a pixel.
  for (UINT y = 0; y < description.Height; ++y) {
    std::memcpy(&pixels[y * description.Width],
                static_cast<const char*>(locked.pBits) + y * locked.Pitch, description.Width * 4);
  }
  target.colorSurface->UnlockRect();
  return pixels;
}

namespace {

// The field order must match D3DFVF_XYZRHW | D3DFVF_DIFFUSE. Such vertices are already in screen
// space and bypass transforms and lighting.
struct ProbeVertex {
  float x, y, z, rhw;
  D3DCOLOR color;
};

// Holds no alpha, as it is compared with what Rgb returns, which masks the alpha off.
constexpr std::uint32_t kGrey = 0x404040;

void DrawProbe(IDirect3DDevice8* device, float x0, float x1, float z, D3DCOLOR color) {
  const float y0 = 100, y1 = 140;
  const ProbeVertex quad[4] = {
      {x0, y0, z, 1, color}, {x1, y0, z, 1, color}, {x0, y1, z, 1, color}, {x1, y1, z, 1, color}};
  device->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
  device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ProbeVertex));
}

}  // namespace

void EffectTest::ExpectStateForNextEffect() {
  IDirect3DDevice8* d = device();
  targets().Select(0, 0);
  d->BeginScene();
  // A texture left bound by the effect would otherwise colour the probes.
  d->SetTexture(0, nullptr);
  d->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, kGrey, 0.5f, 0);
  // Blending: green with alpha 0 replaces the grey.
  DrawProbe(d, 10, 50, 0.25f, 0x0000FF00);
  // Depth test: behind the cleared depth, not drawn.
  DrawProbe(d, 60, 100, 0.75f, 0xFFFF0000);
  // Depth writes: the second quad lies behind the first.
  DrawProbe(d, 110, 150, 0.25f, 0xFF0000FF);
  // Depth 0.4 still passes against the cleared 0.5, so only the 0.25 written by the first quad can
  // reject it.
  DrawProbe(d, 110, 150, 0.4f, 0xFFFF0000);
  // Lighting: a lit vertex without lights or material is black.
  D3DMATRIX identity{};
  identity._11 = identity._22 = identity._33 = identity._44 = 1.0f;
  // With identity matrices the positions below are clip coordinates as they stand.
  for (auto state : {D3DTS_WORLD, D3DTS_VIEW, D3DTS_PROJECTION}) d->SetTransform(state, &identity);
  const D3DMATERIAL8 none{};
  d->SetMaterial(&none);
  d->LightEnable(0, FALSE);
  struct {
    float x, y, z;
    D3DCOLOR color;
  } lit[4] = {{0.6f, 0.6f, 0.25f, 0xFFFFFFFF},
              {0.9f, 0.6f, 0.25f, 0xFFFFFFFF},
              {0.6f, 0.3f, 0.25f, 0xFFFFFFFF},
              {0.9f, 0.3f, 0.25f, 0xFFFFFFFF}};
  // A culled quad would leave the grey and fail the lighting check for the wrong reason. This
  // mode, the matrices and the material stay set afterwards.
  d->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  d->SetVertexShader(D3DFVF_XYZ | D3DFVF_DIFFUSE);
  d->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, lit, sizeof(lit[0]));
  d->EndScene();

  // Each sample lies inside its quad: x = 30 between 10 and 50, row 120 between 100 and 140. For
  // the lit quad, x = (0.75 + 1) / 2 × 640 = 560 and y = (1 − 0.45) / 2 × 360 = 99 below the top
  // bar.
  const auto pixels = Pixels();
  EXPECT_EQ(Rgb(pixels, 30, 120), 0x00FF00u) << "blending is on";
  EXPECT_EQ(Rgb(pixels, 80, 120), kGrey) << "depth test is off";
  EXPECT_EQ(Rgb(pixels, 130, 120), 0x0000FFu) << "depth writes are off";
  // Clip (0.75, 0.45) in the viewport (0, 60) 640 × 360.
  EXPECT_EQ(Rgb(pixels, 560, 60 + 99), 0u) << "lighting is off";
}

ParamList Params(std::initializer_list<Param> params) { return ParamList(params); }
