// A show's state built, destroyed and built again on one display that stays, as a live preview
// does: nothing of the first show outlives it, and the second draws as if it were the first.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "archive/archive.h"
#include "platform/sound/sound_library.h"
#include "script/layer.h"
#include "script/show_services.h"
#include "script/timeline.h"
#include "stage/display.h"
#include "stage/music.h"
#include "stage/render_targets.h"
#include "support/temp_dir.h"
#include "support/test_files.h"
#include "textures/texture_load_screen.h"
#include "tools/common/archive_writer.h"
#include "tools/script_text/script_compiler.h"
#include "tools/script_text/texture_list_text.h"

namespace {

constexpr UINT kWidth = 320;
constexpr UINT kHeight = 240;

// One show: a picture of one colour drawn by "Image" on the screen, and an off-screen target,
// so that the show holds textures, an effect and target contents of its own.
std::string WriteShow(const TempDir& folder, const std::string& name, std::uint32_t color) {
  const std::string picture = name + ".bmp";
  const std::string script =
      "0 target-create 1 64 64\n0 effect \"Image\" 0 0 0 \"" + picture + "\" 10000\n";
  ArchiveWriter writer(true);
  writer.Add(StoredFile("demo.script", CompileScript(script, "timeline.txt")));
  writer.Add(
      StoredFile("textures.script", CompileTextureList(picture + " 0 0 0\n", "textures.txt")));
  writer.Add(StoredFile(picture, Bmp24(64, 64, [color](int, int) { return color; })));
  folder.Write(name + ".dat", writer.Bytes());
  return folder.path() + "/" + name + ".dat";
}

// Everything of one show on the display: built from its archive, drawn, destroyed with it.
class LoadedShow {
 public:
  LoadedShow(Display& display, const std::string& path)
      : archive_(Archive::Open(path)),
        targets_(display),
        music_(SoundLibrary::Instance()),
        display_(display) {
    targets_.Init(true);
    LoadTextures(display, targets_, textures_, *archive_);
    timeline_.Load({.display = &display,
                    .targets = &targets_,
                    .textures = &textures_,
                    .music = &music_,
                    .layers = &layers_,
                    .archive = archive_.get()});
  }
  ~LoadedShow() {
    textures_.Shutdown();
    targets_.Shutdown();
  }

  // The colour at the middle of the back buffer after the frame at time 0.
  std::uint32_t DrawnCentre() {
    IDirect3DDevice8* device = display_.device();
    timeline_.RunDue(0);
    targets_.ArmClears();
    device->BeginScene();
    layers_.Render(0);
    device->EndScene();
    IDirect3DSurface8* back = targets_.Slot(0).colorSurface.get();
    D3DLOCKED_RECT locked;
    if (FAILED(back->LockRect(&locked, nullptr, D3DLOCK_READONLY))) return 0;
    const auto* row = static_cast<const std::uint8_t*>(locked.pBits) + locked.Pitch * (kHeight / 2);
    const std::uint32_t pixel = reinterpret_cast<const std::uint32_t*>(row)[kWidth / 2];
    back->UnlockRect();
    return pixel & 0xFFFFFF;
  }

 private:
  std::unique_ptr<Archive> archive_;
  RenderTargets targets_;
  TextureLibrary textures_;
  Music music_;
  Display& display_;
  // Effects and commands go before the objects they hold references to.
  LayerTable layers_;
  Timeline timeline_;
};

TEST(RebuiltShow, DrawsTheSecondShowOnTheSameDisplay) {
  const TempDir folder;
  const std::string red = WriteShow(folder, "red", 0xFF0000);
  const std::string blue = WriteShow(folder, "blue", 0x0000FF);
  Display display;
  ASSERT_TRUE(display.InitOffScreen(kWidth, kHeight));

  auto first = std::make_unique<LoadedShow>(display, red);
  EXPECT_EQ(first->DrawnCentre(), 0xFF0000u);
  first.reset();
  LoadedShow second(display, blue);
  EXPECT_EQ(second.DrawnCentre(), 0x0000FFu);
}

}  // namespace
