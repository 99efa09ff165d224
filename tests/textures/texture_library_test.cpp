/*
 * Checks how a texture list and the pictures of an archive become library entries, and what the
 * screen shows meanwhile. Most tests write a small demo.dat into a temporary folder, load it
 * through LoadTextures on an off-screen display, then query the library by name or index and read
 * pixels back from the render target. The pacing test opens a window instead, because it counts
 * presents and retrace waits.
 */
#include "textures/texture_library.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

#include "platform/present_pacing.h"
#include "platform/testing.h"
#include "support/temp_dir.h"
#include "support/test_files.h"
#include "textures/loading_bar.h"
#include "textures/texture_load_screen.h"
#include "tools/common/archive_writer.h"
#include "tools/script_text/texture_list_text.h"

namespace {

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::vector<std::uint8_t> Bmp(int width, int height, std::uint32_t rgb) {
  return Bmp24(width, height, [rgb](int, int) { return rgb; });
}

// The members are declared in order of dependence: targets refers to display, so display must be
// constructed first and destroyed last.
class TextureLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(display.InitOffScreen(64, 48));
    targets.Init(true);
  }
  // The library and targets let go of their device objects while display still exists. A test may
  // already have shut the library down, so a second Shutdown has to be harmless.
  void TearDown() override {
    library.Shutdown();
    targets.Shutdown();
  }
  void LoadArchive(const std::string& list, std::vector<FileBlock> files) {
    ArchiveWriter writer(false);
    // An empty list leaves textures.script out of the archive altogether, rather than adding an
    // empty one.
    if (!list.empty())
      writer.Add(StoredFile("textures.script", CompileTextureList(list, "textures.txt")));
    for (const auto& file : files) writer.Add(file);
    auto archive = Archive::Open(folder.Write("demo.dat", writer.Bytes()));
    LoadTextures(display, targets, library, *archive);
  }
  // Reads through the current render target, which must have 4 bytes per pixel. Pitch is the row
  // length in bytes and may exceed width * 4, so rows are stepped by it. The mask drops the top
  // byte.
  std::uint32_t BackBufferPixel(int x, int y) {
    Ref<IDirect3DSurface8> back;
    display.device()->GetRenderTarget(back.Receive());
    D3DLOCKED_RECT locked;
    back->LockRect(&locked, nullptr, D3DLOCK_READONLY);
    std::uint32_t pixel;
    std::memcpy(&pixel, static_cast<const char*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
    back->UnlockRect();
    return pixel & 0xFFFFFF;
  }

  TempDir folder;
  Display display;
  RenderTargets targets{display};
  TextureLibrary library;
};

// The numbers after a name are index, blend mode, colour key and alpha reference; a line with only
// three, like that of broken.bmp, has no index.
TEST_F(TextureLibraryTest, NamesIndicesAndDuplicates) {
  LoadArchive(
      "red.bmp 5 1 0 0\n"
      "green.bmp 2 0 0x00FF0000 7\n"
      "missing.bmp 3 0 0 0\n"
      "broken.bmp 0 0 0\n"
      "red.bmp 2 0 0 0\n",  // the same name again, and index 2: the later one wins both
      {StoredFile("red.bmp", Bmp(3, 5, 0xFF0000)), StoredFile("green.bmp", Bmp(8, 8, 0x00FF00)),
       StoredFile("broken.bmp", {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'})});
  const TextureEntry* first = library.FindByIndex(5);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->texture);
  EXPECT_EQ(first->blendMode, 1u);
  const TextureEntry* green = library.FindByName("green.bmp");
  ASSERT_NE(green, nullptr);
  EXPECT_EQ(green->alphaRef, 7u);
  const TextureEntry* later = library.FindByName("red.bmp");
  // The earlier record loses its name to the later one but can still be reached by its own index
  // 5.
  EXPECT_NE(later, first);
  EXPECT_EQ(library.FindByIndex(2), later);
  EXPECT_EQ(library.FindByName("missing.bmp"), nullptr);
  EXPECT_EQ(library.FindByIndex(3), nullptr);
  // Index 0 is empty too: broken.bmp was listed without an index and must not land in slot 0 or
  // -1.
  for (const std::int32_t empty : {-1, 0, 1, 4, 6})
    EXPECT_EQ(library.FindByIndex(empty), nullptr) << empty;
  // Unlike a file absent from the archive, one that is there but cannot be decoded keeps its
  // entry, only without a texture.
  const TextureEntry* broken = library.FindByName("broken.bmp");
  ASSERT_NE(broken, nullptr);
  EXPECT_FALSE(broken->texture);
  EXPECT_EQ(library.FindByName("RED.BMP"), nullptr);

  // Power-of-two sizes; the image itself is not scaled.
  D3DSURFACE_DESC desc;
  // Each side is rounded up by itself: 3 × 5 becomes 4 × 8.
  first->texture->GetLevelDesc(0, &desc);
  EXPECT_EQ(desc.Width, 4u);
  EXPECT_EQ(desc.Height, 8u);
  EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);

  // Loading ends with a black frame.
  EXPECT_EQ(BackBufferPixel(32, 24), 0u);
  library.Shutdown();
  EXPECT_EQ(library.FindByName("green.bmp"), nullptr);
}

// Slots are kept only for the indices that records name: the largest index costs no more than
// any other (a table of slots up to it took 16 GB).
TEST_F(TextureLibraryTest, TheLargestIndexIsFoundWithoutSlotsBelowIt) {
  LoadArchive("red.bmp 2147483647 0 0 0\n", {StoredFile("red.bmp", Bmp(1, 1, 0xFF0000))});
  const TextureEntry* red = library.FindByName("red.bmp");
  ASSERT_NE(red, nullptr);
  EXPECT_EQ(library.FindByIndex(2147483647), red);
  // The lowest 32-bit value is written as a subtraction because 2147483648 does not fit an int
  // literal.
  for (const std::int32_t empty : {0, 2147483646, -2147483647 - 1})
    EXPECT_EQ(library.FindByIndex(empty), nullptr) << empty;
}

TEST_F(TextureLibraryTest, NameWithAZeroByteAsksTheArchiveForThePartBeforeIt) {
  std::vector<std::uint8_t> list;
  // The length is passed because a plain literal would end at the zero byte: 7 characters, the
  // zero and the x make 9.
  const std::string name("img.bmp\0x", 9);
  // The size counts what follows it: 4 bytes of index, 1 of name length, the name and three 4-byte
  // values, so 17 + 9 = 26 here.
  Put32(list, static_cast<std::uint32_t>(17 + name.size()));
  Put32(list, 0xFFFFFFFF);
  list.push_back(static_cast<std::uint8_t>(name.size()));
  list.insert(list.end(), name.begin(), name.end());
  for (int i = 0; i < 3; ++i) Put32(list, 0);
  ArchiveWriter writer(false);
  writer.Add(StoredFile("textures.script", list));
  writer.Add(StoredFile("img.bmp", Bmp(2, 2, 0x0000FF)));
  auto archive = Archive::Open(folder.Write("demo.dat", writer.Bytes()));
  LoadTextures(display, targets, library, *archive);
  // The entry is filed under all 9 bytes, although its picture came from img.bmp, so the short
  // name finds nothing.
  EXPECT_NE(library.FindByName(name), nullptr);
  EXPECT_EQ(library.FindByName("img.bmp"), nullptr);
}

TEST_F(TextureLibraryTest, WithoutAListNothingLoads) {
  LoadArchive("", {StoredFile("red.bmp", Bmp(1, 1, 0xFF0000))});
  EXPECT_EQ(library.FindByName("red.bmp"), nullptr);
  EXPECT_EQ(BackBufferPixel(32, 24), 0u);
}

// The loading bar is presented at most at the display's rate, and no present of the load waits
// for a retrace: a thousand missing pictures take no thousand frames, and pictures that take
// their time are shown at that rate. The show's own presents wait again after the load.
TEST(TextureLoading, PresentsTheBarAtMostAtTheDisplaysRateWithoutWaiting) {
  struct Case {
    const char* name;
    int pictures;
    bool packed;
  };
  // The missing pictures make a load of many quick steps, the real ones a load with decoding in
  // it. Here packed only says whether the picture is in the archive; it is added stored.
  for (const Case c : {Case{"missing", 1000, false}, Case{"real", 300, true}}) {
    SCOPED_TRACE(c.name);
    const TempDir folder;
    Display display;
    ASSERT_TRUE(display.InitWindowed(64, 48, "loading"));
    RenderTargets targets(display);
    targets.Init(true);
    TextureLibrary library;
    std::string list;
    for (int i = 0; i < c.pictures; ++i) list += "picture.bmp 0 0 0\n";
    ArchiveWriter writer(false);
    writer.Add(StoredFile("textures.script", CompileTextureList(list, "textures.txt")));
    if (c.packed) writer.Add(StoredFile("picture.bmp", Bmp(256, 256, 0x336699)));
    auto archive = Archive::Open(folder.Write("demo.dat", writer.Bytes()));
    int waits = 0;
    // The hook takes the place of the sleep until a retrace and counts the calls. It holds a
    // reference to the local waits, so it has to be cleared before this round ends.
    platform_testing::SetRetraceSleep([&waits](std::chrono::nanoseconds) { ++waits; });
    IDirect3DDevice8* device = display.device();
    // Presents made during the set-up are subtracted, leaving those of the load.
    const int before = platform_testing::Presents(device);
    const auto start = std::chrono::steady_clock::now();
    LoadTextures(display, targets, library, *archive);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    const int presents = platform_testing::Presents(device) - before;
    EXPECT_EQ(waits, 0);
    // The bar at 0, one frame a retrace at most, and the black frame at the end.
    EXPECT_GE(presents, 2);
    // The bound grows with the measured time, so a slow machine does not fail: at 60 Hz a load of
    // 0.5 s may present 2 + 30 = 32 times.
    EXPECT_LE(presents, 2 + took.count() * RetraceRate(device)) << took.count() << " s";
    EXPECT_EQ(library.FindByName("picture.bmp") != nullptr, c.packed);
    // One ordinary present after the load must wait exactly once, which shows that the load has
    // put the pacing back.
    device->Present(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(waits, 1);
    platform_testing::SetRetraceSleep({});
    library.Shutdown();
    targets.Shutdown();
  }
}

TEST_F(TextureLibraryTest, LoadingBar) {
  // Viewport (0, 6) 64 × 36: the frame spans rows 9 to 38 across the width, the bar rows 13
  // to 34 from x = 4.
  LoadingBar bar(display, targets);
  // At 0 the bar has no width, so even the middle shows the frame's grey; row 5 lies just above
  // the viewport and stays black.
  bar.Draw(0.0f);
  EXPECT_EQ(BackBufferPixel(32, 24), 0x777777u);
  EXPECT_EQ(BackBufferPixel(2, 24), 0x777777u);
  EXPECT_EQ(BackBufferPixel(32, 5), 0u);
  // A full bar covers x 4 to 59, leaving 4 pixels of frame on either side of the 64. The pairs 3
  // and 4, 59 and 60, and rows 12 and 13 pin its edges to the pixel.
  bar.Draw(1.0f);
  EXPECT_EQ(BackBufferPixel(4, 24), 0xAAAAAAu);
  EXPECT_EQ(BackBufferPixel(59, 24), 0xAAAAAAu);
  EXPECT_EQ(BackBufferPixel(60, 24), 0x777777u);
  EXPECT_EQ(BackBufferPixel(3, 24), 0x777777u);
  EXPECT_EQ(BackBufferPixel(32, 12), 0x777777u);
  EXPECT_EQ(BackBufferPixel(32, 13), 0xAAAAAAu);
}

}  // namespace
