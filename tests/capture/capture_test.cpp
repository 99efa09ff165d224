// demo-capture's rendering, in-process so that a test effect of our own draws the show.
#include "tools/capture/capture.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "app/display.h"
#include "app/render_targets.h"
#include "script/effect_registry.h"
#include "support/png_pixels.h"
#include "support/temp_dir.h"
#include "support/test_files.h"
#include "tools/common/archive_writer.h"
#include "tools/common/file_io.h"
#include "tools/script_text/script_compiler.h"

namespace {

// Fills its target's viewport with a colour (parameter 0, changed by SetParam 1) for a
// duration (parameter 1).
class TestFill final : public Effect {
 public:
  TestFill(D3DCOLOR colour, std::int32_t duration) : colour_(colour), duration_(duration) {}
  bool Render(std::int32_t elapsed) override {
    if (elapsed >= duration_) return false;
    RenderTargets& targets = RenderTargets::Instance();
    targets.Select(static_cast<UINT>(target), 0);
    const D3DVIEWPORT8& viewport = targets.Slot(targets.Current()).viewport;
    const float x0 = static_cast<float>(viewport.X), y0 = static_cast<float>(viewport.Y);
    const float x1 = x0 + static_cast<float>(viewport.Width),
                y1 = y0 + static_cast<float>(viewport.Height);
    struct Vertex {
      float x, y, z, rhw;
      D3DCOLOR colour;
    } quad[4] = {{x0, y0, 0, 1, colour_},
                 {x1, y0, 0, 1, colour_},
                 {x0, y1, 0, 1, colour_},
                 {x1, y1, 0, 1, colour_}};
    IDirect3DDevice8* device = Display::Instance().device();
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetTexture(0, nullptr);
    device->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex));
    device->SetRenderState(D3DRS_ZENABLE, TRUE);
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    return true;
  }
  void SetParam(std::int32_t number, std::int32_t value) override {
    if (number == 1) colour_ = static_cast<D3DCOLOR>(value);
  }

 private:
  D3DCOLOR colour_;
  std::int32_t duration_;
};

class TestFillFactory final : public EffectFactory {
 public:
  std::unique_ptr<Effect> Create(const ParamList& params) const override {
    return std::make_unique<TestFill>(static_cast<D3DCOLOR>(params.at(0).integer),
                                      params.at(1).integer);
  }
};
const TestFillFactory factory;
const RegisterEffect registration("TestFill", factory);

TEST(Capture, PicturesAtTheAskedTimes) {
  const TempDir folder;
  // Slot 1 made and cleared automatically, then a red fill on the back buffer that turns blue at
  // 500 ms and ends at 2 s.
  const auto script = CompileScript(
      "0 target-create 1 64 64\n"
      "0 autoclear 1 1\n"
      "0 effect \"TestFill\" 0 0 0 0xFF0000 2000\n"
      "500 param 0 1 0x0000FF\n",
      "show.txt");
  ArchiveWriter writer(false);
  writer.Add(StoredFile("demo.script", script));
  folder.Write("demo.dat", writer.Bytes());

  CaptureOptions options;
  options.folder = folder.path();
  options.out = folder.path() + "/frames";
  options.width = 160;
  options.height = 120;  // the 16:9 viewport: rows 15 to 104
  options.at = {0, 499, 600};
  ASSERT_EQ(RunCapture(options), 0);

  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(options.out))
    names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"frame_0000000.png", "frame_0000499.png",
                                             "frame_0000600.png"}));
  const std::string frames = options.out + "/";
  EXPECT_EQ(PngPixel(frames + "frame_0000000.png", 80, 60), 0xFF0000u);
  EXPECT_EQ(PngPixel(frames + "frame_0000000.png", 80, 14), 0u);  // the bars stay black
  EXPECT_EQ(PngPixel(frames + "frame_0000000.png", 80, 105), 0u);
  EXPECT_EQ(PngPixel(frames + "frame_0000000.png", 80, 15), 0xFF0000u);
  EXPECT_EQ(PngPixel(frames + "frame_0000499.png", 80, 60), 0xFF0000u);
  EXPECT_EQ(PngPixel(frames + "frame_0000600.png", 80, 60), 0x0000FFu);
}

}  // namespace
