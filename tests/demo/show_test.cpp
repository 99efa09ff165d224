// The bundled show as the build leaves it in build/show: its archive reads cleanly with every
// tool and the player's start-up and frame loop render it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "archive/archive.h"
#include "platform/d3dx/texture_image.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "support/test_files.h"
#include "textures/texture_list.h"
#include "tools/capture/capture.h"
#include "tools/common/archive_writer.h"
#include "tools/common/file_io.h"
#include "tools/script_text/script_compiler.h"
#include "tools/script_text/texture_list_text.h"

namespace {

const std::string kShow = std::string(DEMO_BINARY_DIR) + "/show";
const std::string kArchive = kShow + "/demo.dat";

TEST(Show, ArchiveListsAndDumpsCleanly) {
  const auto archive = Archive::Open(kArchive);
  EXPECT_TRUE(archive->scrambled());
  EXPECT_TRUE(std::filesystem::exists(kShow + "/theme.ogg"));

  // Every entry unpacks with its CRC accepted, as the player would read it.
  const ProcessResult listed = RunProcess({BuiltProgram("demotool"), "list", kArchive});
  EXPECT_EQ(listed.exitStatus, 0) << listed.errors;
  const TempDir folder;
  const std::string extractedFile = folder.path() + "/entry";
  for (const auto& [name, entry] : archive->directory()) {
    const ProcessResult extracted =
        RunProcess({BuiltProgram("demotool"), "extract", kArchive, name, "-o", extractedFile});
    EXPECT_EQ(extracted.exitStatus, 0) << name << ": " << extracted.errors;
    if (name.ends_with(".scene")) {
      const ProcessResult scene =
          RunProcess({BuiltProgram("demotool"), "scene", "dump", kArchive + ":" + name});
      EXPECT_EQ(scene.exitStatus, 0) << name << ": " << scene.output << scene.errors;
    }
  }
  EXPECT_TRUE(archive->Find("hall.scene"));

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

// A captured picture as 8-bit RGB rows.
struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
};

Picture Read(const std::string& png) {
  Picture picture;
  const std::vector<std::uint8_t> file = ReadWholeFile(png);
  const std::optional<TexelImage> image =
      DecodeImageFile(file.data(), static_cast<UINT>(file.size()));
  EXPECT_TRUE(image) << png;
  if (!image) return picture;
  picture.width = static_cast<int>(image->width);
  picture.height = static_cast<int>(image->height);
  for (const std::uint32_t texel : image->texels) {
    picture.rgb.insert(picture.rgb.end(),
                       {static_cast<std::uint8_t>(texel >> 16),
                        static_cast<std::uint8_t>(texel >> 8), static_cast<std::uint8_t>(texel)});
  }
  return picture;
}

int Brightest(const Picture& picture) {
  return picture.rgb.empty() ? -1 : *std::max_element(picture.rgb.begin(), picture.rgb.end());
}

// The share of pixels in which some channel differs by more than the tolerance; 1 when the
// sizes differ.
double DifferingShare(const Picture& a, const Picture& b, int tolerance) {
  if (a.width != b.width || a.height != b.height || a.rgb.empty()) return 1.0;
  std::size_t differing = 0;
  for (std::size_t pixel = 0; pixel < a.rgb.size(); pixel += 3) {
    for (std::size_t channel = pixel; channel < pixel + 3; ++channel) {
      if (std::abs(a.rgb[channel] - b.rgb[channel]) > tolerance) {
        ++differing;
        break;
      }
    }
  }
  return static_cast<double>(differing) / static_cast<double>(a.rgb.size() / 3);
}

std::string FrameName(std::int32_t time) {
  char name[32];
  std::snprintf(name, sizeof name, "frame_%07d.png", static_cast<int>(time));
  return name;
}

// Black under the opening fade, the grid over the plasma, the deformed horizon, the deformed gem
// scene, the credits over the hall in fog and in wireframe, the credits behind the grid.
const std::set<std::int32_t> kTimes = {0, 9000, 20000, 33000, 39000, 45000, 60000};

// The show is captured once for the tests of its pictures.
class ShowPictures : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    folder_ = new TempDir;
    CaptureOptions options;
    options.folder = kShow;
    options.out = folder_->path() + "/frames";
    options.width = 320;
    options.height = 180;
    options.fps = 10;
    options.at = kTimes;
    status_ = RunCapture(options);
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }
  static Picture Captured(std::int32_t time) {
    return Read(folder_->path() + "/frames/" + FrameName(time));
  }

  static TempDir* folder_;
  static int status_;
};
TempDir* ShowPictures::folder_ = nullptr;
int ShowPictures::status_ = -1;

TEST_F(ShowPictures, EveryPartDraws) {
  ASSERT_EQ(status_, 0);
  EXPECT_EQ(Brightest(Captured(0)), 0);
  for (const std::int32_t time : kTimes) {
    if (time > 0) {
      EXPECT_GT(Brightest(Captured(time)), 128) << time;
    }
  }
}

// The pictures match the references in tests/demo/golden within what drivers vary by: a channel
// may differ by a few steps, and a small share of pixels (edges, rounding of the deformation)
// by more. DEMO_UPDATE_GOLDEN=1 writes the captured pictures as the new references instead. One
// test per picture, so that each is reported, and run, on its own.
class ShowPicture : public ShowPictures, public testing::WithParamInterface<std::int32_t> {};

TEST_P(ShowPicture, MatchesTheReference) {
  ASSERT_EQ(status_, 0);
  constexpr int kTolerance = 8;
  constexpr double kMaxDifferingShare = 0.01;
  const std::int32_t time = GetParam();
  const std::string reference = std::string(DEMO_GOLDEN_DIR) + "/" + FrameName(time);
  if (std::getenv("DEMO_UPDATE_GOLDEN") != nullptr) {
    std::filesystem::copy_file(folder_->path() + "/frames/" + FrameName(time), reference,
                               std::filesystem::copy_options::overwrite_existing);
    return;
  }
  EXPECT_LE(DifferingShare(Captured(time), Read(reference), kTolerance), kMaxDifferingShare)
      << FrameName(time) << " differs from " << reference;
}

INSTANTIATE_TEST_SUITE_P(Times, ShowPicture, testing::ValuesIn(kTimes),
                         [](const testing::TestParamInfo<std::int32_t>& info) {
                           return "At" + std::to_string(info.param);
                         });

// A seek gives the picture that playing from 0 gives: each time captured on its own with --at
// is, pixel for pixel, the picture at that time of a capture from 0 at the same frame rate,
// the hall's floor after the scrolling text and the state the wireframe leaves included.
TEST(ShowSeek, AtGivesThePictureOfPlayingFromZero) {
  const std::vector<std::int32_t> times = {5000,  12000, 20000, 27000, 33000,
                                           39000, 45000, 52000, 60000, 66000};
  const TempDir folder;
  const auto capture = [&](const std::vector<std::int32_t>& at, const std::string& out) {
    std::vector<std::string> command = {
        BuiltProgram("demo-capture"), "--dir", kShow, "--size", "320x180", "--fps", "10", "--out",
        folder.path() + out};
    for (const std::int32_t time : at) {
      command.push_back("--at");
      command.push_back(std::to_string(time));
    }
    const ProcessResult run = RunProcess(command);
    EXPECT_EQ(run.exitStatus, 0) << run.errors;
  };
  std::vector<std::int32_t> played = {0};
  played.insert(played.end(), times.begin(), times.end());
  capture(played, "/played");
  for (const std::int32_t time : times) {
    const std::string out = "/at" + std::to_string(time);
    capture({time}, out);
    EXPECT_EQ(DifferingShare(Read(folder.path() + out + "/" + FrameName(time)),
                             Read(folder.path() + "/played/" + FrameName(time)), 0),
              0.0)
        << time;
  }
}

// The show folder holds all it needs, so a copy anywhere builds into the same entries: a start
// for a new show.
TEST(Show, FolderBuildsWhereverItIsCopied) {
  const TempDir folder;
  const std::string copy = folder.path() + "/myshow";
  std::filesystem::copy(std::string(DEMO_BINARY_DIR) + "/demo/show-folder", copy,
                        std::filesystem::copy_options::recursive);
  const std::string built = folder.path() + "/out/demo.dat";
  const ProcessResult build = RunProcess(
      {BuiltProgram("demotool"), "build", copy, "-o", built, "--level", "5", "--scramble"});
  ASSERT_EQ(build.exitStatus, 0) << build.errors;
  EXPECT_TRUE(std::filesystem::exists(folder.path() + "/out/theme.ogg"));
  // The listing after its first line, which names the file.
  const auto entries = [](const std::string& archive) {
    const std::string listing = RunProcess({BuiltProgram("demotool"), "list", archive}).output;
    return listing.substr(std::min(listing.find('\n'), listing.size()));
  };
  EXPECT_EQ(entries(built), entries(kArchive));
}

// An effect that ends by itself between two commands leaves its device state too: the Scroll's
// linear filters, which the picture after it is drawn with, come with the seek.
TEST(ShowSeek, BringsTheStateOfAnEffectThatEndedByItself) {
  const TempDir folder;
  ArchiveWriter writer(false);
  writer.Add(
      StoredFile("demo.script", CompileScript("0 effect \"Scroll\" 0 1 0 \"text.txt\" 4000 0\n"
                                              "1000 effect \"Image\" 1000 0 0 \"a.bmp\" 5000\n",
                                              "timeline.txt")));
  writer.Add(StoredFile("textures.script", CompileTextureList("a.bmp 0 0 0\n", "textures.txt")));
  writer.Add(StoredFile(
      "a.bmp", Bmp24(8, 8, [](int x, int y) { return (x + y) % 2 == 0 ? 0xFFFFFFu : 0x000000u; })));
  writer.Add(StoredFile("text.txt", std::string_view("a")));
  folder.Write("demo.dat", writer.Bytes());
  const TempDir frames;
  const auto capture = [&](const std::vector<std::string>& at, const std::string& out) {
    std::vector<std::string> command = {BuiltProgram("demo-capture"),
                                        "--dir",
                                        folder.path(),
                                        "--size",
                                        "160x90",
                                        "--fps",
                                        "10",
                                        "--out",
                                        frames.path() + out};
    for (const std::string& time : at) command.insert(command.end(), {"--at", time});
    const ProcessResult run = RunProcess(command);
    EXPECT_EQ(run.exitStatus, 0) << run.errors;
  };
  capture({"0", "2000"}, "/played");
  capture({"2000"}, "/at");
  const Picture played = Read(frames.path() + "/played/" + FrameName(2000));
  EXPECT_GT(Brightest(played), 0);
  EXPECT_EQ(DifferingShare(Read(frames.path() + "/at/" + FrameName(2000)), played, 0), 0.0);
}

// The player plays the whole show and ends by itself once its last effect has finished.
TEST(Show, PlayerRunsItToTheEnd) {
  using namespace std::chrono_literals;
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
  if (!HaveProgram("xdotool")) GTEST_SKIP() << "xdotool missing";
  const TempDir config;
  ::setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
  const WorkingDirectory inside(kShow);
  std::thread user([] {
    const ProcessResult answered =
        RunProcess({"timeout", "60", "xdotool", "search", "--sync", "--onlyvisible", "--name",
                    "Choose Mode", "windowfocus", "--sync", "key", "Return"});
    EXPECT_EQ(answered.exitStatus, 0) << answered.errors;
  });
  const auto start = std::chrono::steady_clock::now();
  // A watchdog ends a player that hangs.
  const ProcessResult run = RunProcess({"timeout", "240", BuiltProgram("demo-player")});
  const auto took = std::chrono::steady_clock::now() - start;
  user.join();
  EXPECT_EQ(run.exitStatus, 0) << run.errors;
  EXPECT_GE(took, 70s) << "the show ended before its last fade";
}

}  // namespace
