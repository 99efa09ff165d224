// The bundled show as the build leaves it in build/show: its archive reads cleanly with every
// tool and the player's start-up and frame loop render it.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "archive/archive.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "textures/texture_list.h"
#include "tools/capture/capture.h"

namespace {

const std::string kShow = std::string(DEMO_BINARY_DIR) + "/show";
const std::string kArchive = kShow + "/demo.dat";

TEST(Show, ArchiveListsAndDumpsCleanly) {
  const auto archive = Archive::Open(kArchive);
  EXPECT_TRUE(archive->scrambled());
  EXPECT_TRUE(std::filesystem::exists(kShow + "/theme.wav"));

  // Every entry unpacks with its CRC accepted, as the player would read it.
  const ProcessResult listed = RunProcess({BuiltProgram("demotool"), "list", kArchive});
  EXPECT_EQ(listed.exitStatus, 0) << listed.errors;
  for (const auto& [name, entry] : archive->directory()) {
    const ProcessResult extracted =
        RunProcess({BuiltProgram("demotool"), "extract", kArchive, name, "-o", "/dev/null"});
    EXPECT_EQ(extracted.exitStatus, 0) << name << ": " << extracted.errors;
  }

  const ProcessResult script =
      RunProcess({BuiltProgram("demotool"), "script", "dump", "--json", kArchive});
  EXPECT_EQ(script.exitStatus, 0) << script.errors;
  EXPECT_NE(script.output.find("\"accepted\": true"), std::string::npos);
  EXPECT_EQ(script.output.find("\"accepted\": false"), std::string::npos) << script.output;

  const ProcessResult textures =
      RunProcess({BuiltProgram("demotool"), "textures", "dump", kArchive});
  EXPECT_EQ(textures.exitStatus, 0) << textures.errors;
  ByteBuffer list;
  ASSERT_TRUE(archive->Load("textures.script", list));
  const TextureList read = ReadTextureList(list);
  EXPECT_EQ(read.end, list.size());
  ASSERT_FALSE(read.records.empty());
  for (const TextureRecord& record : read.records) {
    EXPECT_TRUE(archive->Find(record.name)) << record.name << " is listed but not packed";
  }
  EXPECT_TRUE(archive->Find("flare.bmp"));
}

// The brightest channel of any pixel of a picture.
int Brightest(const std::string& png) {
  SDL_Surface* loaded = IMG_Load(png.c_str());
  EXPECT_NE(loaded, nullptr) << png;
  if (loaded == nullptr) return -1;
  SDL_Surface* surface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0);
  int brightest = 0;
  for (int y = 0; y < surface->h; ++y) {
    const auto* row = static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch;
    for (int x = 0; x < surface->w * 3; ++x) brightest = std::max<int>(brightest, row[x]);
  }
  SDL_FreeSurface(surface);
  SDL_FreeSurface(loaded);
  return brightest;
}

TEST(Show, CaptureRendersEveryPart) {
  const TempDir folder;
  CaptureOptions options;
  options.folder = kShow;
  options.out = folder.path() + "/frames";
  options.width = 160;
  options.height = 120;
  options.fps = 10;
  // Black under the opening fade, then the grid over the plasma, the deformed horizon and the
  // credits.
  options.at = {0, 9000, 20000, 45000};
  ASSERT_EQ(RunCapture(options), 0);
  EXPECT_EQ(Brightest(options.out + "/frame_0000000.png"), 0);
  for (const char* frame : {"frame_0009000.png", "frame_0020000.png", "frame_0045000.png"}) {
    EXPECT_GT(Brightest(options.out + "/" + frame), 128) << frame;
  }
}

}  // namespace
