// demo-capture's rendering: pictures in-process, so that a test effect of our own draws the show,
// and videos through the program itself.
#include "tools/capture/capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>

#include "script/effect_registry.h"
#include "stage/display.h"
#include "stage/render_targets.h"
#include "support/png_pixels.h"
#include "support/process.h"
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
  TestFill(D3DCOLOR color, std::int32_t duration) : color_(color), duration_(duration) {}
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
      D3DCOLOR color;
    } quad[4] = {{x0, y0, 0, 1, color_},
                 {x1, y0, 0, 1, color_},
                 {x0, y1, 0, 1, color_},
                 {x1, y1, 0, 1, color_}};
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
    if (number == 1) color_ = static_cast<D3DCOLOR>(value);
  }

 private:
  D3DCOLOR color_;
  std::int32_t duration_;
};

class TestFillFactory final : public EffectFactory {
 public:
  std::unique_ptr<Effect> Create(const ParamList& params, const ShowServices&) const override {
    return std::make_unique<TestFill>(static_cast<D3DCOLOR>(params.at(0).integer),
                                      params.at(1).integer);
  }
};
const TestFillFactory factory;
const RegisterEffect registration("TestFill", factory);

// The names in a folder, sorted.
std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// Writes a show of one script into the folder.
void WriteShow(const TempDir& folder, std::string_view timeline) {
  ArchiveWriter writer(false);
  writer.Add(StoredFile("demo.script", CompileScript(timeline, "show.txt")));
  folder.Write("demo.dat", writer.Bytes());
}

TEST(Capture, PicturesAtTheAskedTimes) {
  const TempDir folder;
  // Slot 1 made and cleared automatically, then a red fill on the back buffer that turns blue at
  // 500 ms and ends at 2 s.
  WriteShow(folder,
            "0 target-create 1 64 64\n"
            "0 autoclear 1 1\n"
            "0 effect \"TestFill\" 0 0 0 0xFF0000 2000\n"
            "500 param 0 1 0x0000FF\n");

  CaptureOptions options;
  options.folder = folder.path();
  options.out = folder.path() + "/frames";
  options.width = 160;
  options.height = 120;  // the 16:9 viewport: rows 15 to 104
  options.at = {0, 499, 600};
  ASSERT_EQ(RunCapture(options), 0);

  EXPECT_EQ(Names(options.out), (std::vector<std::string>{"frame_0000000.png", "frame_0000499.png",
                                                          "frame_0000600.png"}));
  const std::string frames = options.out + "/";
  EXPECT_EQ(PngPixel(frames + "frame_0000000.png", 80, 60), 0xFF0000u);
  EXPECT_EQ(PngPixel(frames + "frame_0000000.png", 80, 14), 0u);  // the bars stay black
  EXPECT_EQ(PngPixel(frames + "frame_0000000.png", 80, 105), 0u);
  EXPECT_EQ(PngPixel(frames + "frame_0000000.png", 80, 15), 0xFF0000u);
  EXPECT_EQ(PngPixel(frames + "frame_0000499.png", 80, 60), 0xFF0000u);
  EXPECT_EQ(PngPixel(frames + "frame_0000600.png", 80, 60), 0x0000FFu);
}

// What ffprobe reports of each stream of a file, by kind ("video", "audio"), each as its keys
// and values.
std::map<std::string, std::map<std::string, std::string>> Streams(const std::string& file) {
  const ProcessResult probe = RunProcess(
      {"ffprobe", "-v", "error", "-count_frames", "-show_entries",
       "stream=codec_type,width,height,nb_read_frames,duration", "-of", "compact=p=0", file});
  EXPECT_EQ(probe.exitStatus, 0) << probe.errors;
  std::map<std::string, std::map<std::string, std::string>> streams;
  std::istringstream lines(probe.output);
  for (std::string line; std::getline(lines, line);) {
    std::map<std::string, std::string> values;
    std::istringstream fields(line);
    for (std::string field; std::getline(fields, field, '|');) {
      const auto equals = field.find('=');
      values[field.substr(0, equals)] = field.substr(equals + 1);
    }
    streams[values["codec_type"]] = values;
  }
  return streams;
}

// The video's sound as 44.1 kHz mono samples.
std::vector<std::int16_t> Sound(const std::string& file) {
  const ProcessResult decoded = RunProcess({"ffmpeg", "-v", "error", "-i", file, "-map", "0:a",
                                            "-f", "s16le", "-ac", "1", "-ar", "44100", "pipe:1"});
  EXPECT_EQ(decoded.exitStatus, 0) << decoded.errors;
  std::vector<std::int16_t> samples(decoded.output.size() / 2);
  std::memcpy(samples.data(), decoded.output.data(), samples.size() * 2);
  return samples;
}

// The largest sample of the 20 ms of sound from a time.
int Loudness(const std::vector<std::int16_t>& sound, int milliseconds) {
  const std::size_t from = std::min(sound.size(), std::size_t(milliseconds) * 441 / 10);
  const std::size_t to = std::min(sound.size(), from + 882);
  int loudest = 0;
  for (std::size_t i = from; i < to; ++i) loudest = std::max(loudest, std::abs(int(sound[i])));
  return loudest;
}

// The colour 0xRRGGBB of the middle pixel of every picture of the video.
std::vector<std::uint32_t> MiddlePixels(const std::string& file, int width, int height) {
  const ProcessResult decoded = RunProcess(
      {"ffmpeg", "-v", "error", "-i", file, "-f", "rawvideo", "-pix_fmt", "rgb24", "pipe:1"});
  EXPECT_EQ(decoded.exitStatus, 0) << decoded.errors;
  const std::size_t picture = std::size_t(width) * height * 3;
  const std::size_t middle = (std::size_t(height / 2) * width + width / 2) * 3;
  std::vector<std::uint32_t> colors;
  for (std::size_t at = 0; at + picture <= decoded.output.size(); at += picture) {
    const auto byte = [&](std::size_t i) {
      return static_cast<std::uint32_t>(static_cast<std::uint8_t>(decoded.output[at + middle + i]));
    };
    colors.push_back(byte(0) << 16 | byte(1) << 8 | byte(2));
  }
  return colors;
}

// Whether two colours differ by at most what the video's colour format loses.
bool Near(std::uint32_t a, std::uint32_t b) {
  for (int shift = 0; shift < 24; shift += 8) {
    if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > 24) return false;
  }
  return true;
}

// Writes "tone.wav": a tone for its first 200 ms, silence up to 500 ms, a tone from there to 2 s.
void WriteMusic(const TempDir& folder) {
  const ProcessResult made = RunProcess(
      {"ffmpeg", "-v", "error", "-f", "lavfi", "-i",
       "aevalsrc=if(lt(t\\,0.2)+gte(t\\,0.5)\\,0.5*sin(2*PI*440*t)\\,0):s=44100:d=2:c=stereo",
       "-c:a", "pcm_s16le", "-y", folder.path() + "/tone.wav"});
  ASSERT_EQ(made.exitStatus, 0) << made.errors;
}

// A red picture that turns blue at 500 ms and fades to black from there to 2 s: Fade drawn in
// reverse, so that it starts fully covering (a duration of 1 000 s keeps the red at 254 of 255).
// The music starts at 1 s with its start at 700 ms of show time, so what is heard first is its
// tone from 500 ms, at show time 1 200.
constexpr std::string_view kFadeShow =
    "0 effect \"Fade\" 0 0 0 0xFF0000 1 1000000\n"
    "500 effect \"Fade\" 500 0 0 0x0000FF 1 1500\n";
constexpr std::string_view kMusic = "1000 music 700 \"tone.wav\"\n";

// The colour the middle of the picture at a time must have, where it is a plain one.
std::optional<std::uint32_t> FadeShowColor(std::int32_t time) {
  if (time < 500) return 0xFF0000u;
  if (time <= 600) return 0x0000FFu;
  if (time > 2040) return 0u;
  return std::nullopt;
}

// Runs demo-capture itself, which the video needs: the player's archive and display serve one
// show per process.
ProcessResult CaptureVideo(const std::string& show, const std::string& video,
                           std::vector<std::string> more = {},
                           std::vector<std::string> command = {}) {
  command.insert(command.end(), {BuiltProgram("demo-capture"), "--dir", show, "--size", "160x120",
                                 "--fps", "25", "--video", video});
  command.insert(command.end(), more.begin(), more.end());
  return RunProcess(command);
}

TEST(CaptureVideo, PicturesAndMusicInStep) {
  if (!HaveProgram("ffmpeg") || !HaveProgram("ffprobe")) GTEST_SKIP() << "ffmpeg is not installed";
  struct Case {
    const char* name;
    std::string_view music;  // the music commands
    bool musicFile;          // whether their file is there
    std::vector<std::string> span;
    int pictures;
    std::int32_t first;        // the show time of the first picture
    int firstSound;            // milliseconds into the video
    std::vector<int> heard;    // times into the video with sound
    std::vector<int> silence;  // and without
  };
  const Case cases[] = {
      // Pictures at 0, 40, ..., 2 040 (where the fade ends), one more while the end is posted.
      {"the whole show", kMusic, true, {}, 53, 0, 1200, {1250, 1650, 2000}, {1100}},
      {"a span", kMusic, true, {"--from", "390", "--to", "1600"}, 31, 400, 800, {850}, {700}},
      // The second command replaces the music at 1 600 and starts it at 1 700: silence between,
      // then its first tone, then the silence after it.
      {"music replaced",
       "1000 music 700 \"tone.wav\"\n1600 music 1700 \"tone.wav\"\n",
       true,
       {},
       53,
       0,
       1200,
       {1250, 1550, 1750, 1850},
       {1100, 1650, 2000}},
      {"no music file", kMusic, false, {"--to", "1000"}, 26, 0, 0, {}, {}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const TempDir folder;
    WriteShow(folder, std::string(kFadeShow) + std::string(test.music));
    if (test.musicFile) WriteMusic(folder);
    const std::string video = folder.path() + "/show.mp4";
    const ProcessResult run = CaptureVideo(folder.path(), video, test.span);
    ASSERT_EQ(run.exitStatus, 0) << run.errors;

    auto streams = Streams(video);
    EXPECT_EQ(streams["video"]["width"], "160");
    EXPECT_EQ(streams["video"]["height"], "120");
    EXPECT_EQ(streams["video"]["nb_read_frames"], std::to_string(test.pictures));
    const double seconds = std::stod(streams["video"]["duration"]);
    EXPECT_NEAR(seconds, test.pictures / 25.0, 0.001);
    const std::vector<std::uint32_t> colors = MiddlePixels(video, 160, 120);
    ASSERT_EQ(colors.size(), std::size_t(test.pictures));
    for (int i = 0; i < test.pictures; ++i) {
      const auto expected = FadeShowColor(test.first + i * 40);
      if (expected) {
        EXPECT_TRUE(Near(colors[i], *expected)) << "picture " << i << ": " << std::hex << colors[i];
      }
    }

    if (!test.musicFile) {
      EXPECT_EQ(streams.count("audio"), 0u);
      EXPECT_NE(run.errors.find("cannot read the music file tone.wav"), std::string::npos)
          << run.errors;
      continue;
    }
    ASSERT_EQ(streams.count("audio"), 1u);
    // The sound ends with the pictures, within one AAC frame.
    EXPECT_NEAR(std::stod(streams["audio"]["duration"]), seconds, 1024 / 44100.0);
    const std::vector<std::int16_t> sound = Sound(video);
    const auto loud = std::find_if(sound.begin(), sound.end(),
                                   [](std::int16_t sample) { return std::abs(sample) > 1000; });
    ASSERT_NE(loud, sound.end());
    EXPECT_NEAR(static_cast<double>(loud - sound.begin()) / 44.1, test.firstSound, 10);
    for (const int time : test.heard) EXPECT_GT(Loudness(sound, time), 1000) << time;
    for (const int time : test.silence) EXPECT_LT(Loudness(sound, time), 100) << time;
  }
}

// The last drawing of every frame goes to slot 1 (layer 0 is drawn last), over a red back
// buffer: the capture still takes the back buffer, in pictures and in a video.
TEST(CaptureVideo, TheBackBufferWhateverTargetWasSelectedLast) {
  const TempDir show;
  WriteShow(show,
            "0 target-create 1 64 64\n"
            "0 effect \"Fade\" 0 1 0 0xFF0000 1 1000000\n"
            "0 effect \"Fade\" 0 0 1 0x00FF00 1 1000000\n");
  const bool ffmpeg = HaveProgram("ffmpeg") && HaveProgram("ffprobe");
  for (const bool video : {false, true}) {
    SCOPED_TRACE(video ? "video" : "pictures");
    if (video && !ffmpeg) continue;
    const TempDir out;
    const std::string file = out.path() + (video ? "/show.mp4" : "/frame_0000080.png");
    const ProcessResult run =
        video ? CaptureVideo(show.path(), file, {"--to", "200"})
              : RunProcess({BuiltProgram("demo-capture"), "--dir", show.path(), "--size", "160x120",
                            "--at", "80", "--out", out.path()});
    ASSERT_EQ(run.exitStatus, 0) << run.errors;
    if (video) {
      const std::vector<std::uint32_t> colors = MiddlePixels(file, 160, 120);
      ASSERT_EQ(colors.size(), 6u);
      for (const std::uint32_t color : colors) EXPECT_TRUE(Near(color, 0xFF0000)) << color;
    } else {
      EXPECT_TRUE(Near(PngPixel(file, 80, 60), 0xFF0000)) << std::hex << PngPixel(file, 80, 60);
      EXPECT_TRUE(Near(PngPixel(file, 159, 104), 0xFF0000));
    }
  }
}

// SDL's disk driver would write whatever a sound device played into a file.
TEST(CaptureVideo, OpensNoSoundDevice) {
  const TempDir show;
  WriteShow(show, kFadeShow);
  const TempDir out;
  const std::string sound = out.path() + "/sound.raw";
  const ProcessResult run = RunProcess(
      {"env", "SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + sound, BuiltProgram("demo-capture"),
       "--dir", show.path(), "--size", "160x120", "--at", "100", "--out", out.path() + "/frames"});
  ASSERT_EQ(run.exitStatus, 0) << run.errors;
  EXPECT_FALSE(std::filesystem::exists(sound));
}

// A picture's path that is a link gets the picture at the link's target; the link stays.
TEST(CaptureVideo, PicturesFollowLinks) {
  const TempDir show;
  WriteShow(show, kFadeShow);
  const TempDir out;
  const std::string target = out.Write("kept.png", {1, 2, 3});
  std::filesystem::create_symlink(target, out.path() + "/frame_0000100.png");
  const ProcessResult run = RunProcess({BuiltProgram("demo-capture"), "--dir", show.path(),
                                        "--size", "160x120", "--at", "100", "--out", out.path()});
  ASSERT_EQ(run.exitStatus, 0) << run.errors;
  EXPECT_TRUE(std::filesystem::is_symlink(out.path() + "/frame_0000100.png"));
  EXPECT_TRUE(Near(PngPixel(target, 80, 60), 0xFF0000));
  EXPECT_EQ(Names(out.path()), (std::vector<std::string>{"frame_0000100.png", "kept.png"}));
}

TEST(CaptureVideo, MistakesInTheCommandLine) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--video", "a.mp4", "--at", "100"}, "--at does not combine with --video"},
      {{"--video", "a.mp4", "--size", "321x240"}, "a video needs an even width and height"},
      {{"--video", "a.mp4", "--out", "frames"}, "give --out or --video"},
      {{}, "give --out or --video"},
      {{"--no-write", "--out", "frames"}, "--no-write takes neither --out nor --video"},
      {{"--out", "frames", "--from", "500", "--to", "100"}, "--from 500 is after --to 100"},
      // Options are checked before what is required.
      {{"--bogus"}, "unknown option '--bogus'"},
  };
  for (const auto& [arguments, expected] : cases) {
    std::vector<std::string> command = {BuiltProgram("demo-capture")};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const ProcessResult run = RunProcess(command);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.errors, "demo-capture: " + expected + "\nTry 'demo-capture --help'.\n");
  }
}

// A name from the show reaches the terminal escaped, never as the sequences it holds.
TEST(CaptureVideo, AnEffectNameHoldingEscapesIsPrintedEscaped) {
  const TempDir show;
  WriteShow(show, "0 effect \"\\x1b]0;owned\\x07\\x1b[2JX\" 0 1 0\n");
  const TempDir out;
  const ProcessResult run = RunProcess(
      {BuiltProgram("demo-capture"), "--dir", show.path(), "--size", "160x120", "--no-write"});
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_NE(run.errors.find("Unsupported effect \"\\x1b]0;owned\\x07\\x1b[2JX\""),
            std::string::npos)
      << run.errors;
  EXPECT_EQ(run.errors.find('\x1b'), std::string::npos);
}

TEST(CaptureVideo, WithoutFfmpegItSaysSo) {
  const TempDir folder;
  const std::string video = folder.path() + "/show.mp4";
  const ProcessResult run = RunProcess(
      {"/usr/bin/env", "PATH=" + folder.path(), BuiltProgram("demo-capture"), "--video", video});
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_NE(run.errors.find("demo-capture: ffmpeg was not found; install it to capture video"),
            std::string::npos)
      << run.errors;
  EXPECT_FALSE(std::filesystem::exists(video));
}

// Every failure names the video and leaves nothing in its place: no file where there was
// none, the earlier file unchanged where there was one, and no temporary file.
TEST(CaptureVideo, AFailureLeavesNothingHalfWritten) {
  if (!HaveProgram("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
  struct Case {
    const char* name;
    const char* video;  // in the output folder
    const char* expected;
  };
  const Case cases[] = {
      {"no such folder", "missing/show.mp4", "no such file or directory"},
      {"a file where a folder should be", "earlier.mp4/show.mp4", "not a directory"},
      {"a folder where the video should be", "folder", "it is a folder"},
      // ffmpeg itself fails: no format goes with this extension.
      {"ffmpeg fails", "earlier.nosuchformat", "ffmpeg failed (exit status 1)"},
  };
  const TempDir show;
  WriteShow(show, kFadeShow);
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const TempDir out;
    out.Write("earlier.mp4", {1, 2, 3});
    out.Write("earlier.nosuchformat", {1, 2, 3});
    std::filesystem::create_directory(out.path() + "/folder");
    const std::string video = out.path() + "/" + test.video;
    const ProcessResult run = CaptureVideo(show.path(), video, {"--to", "200"});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.errors.find(video), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find(test.expected), std::string::npos) << run.errors;
    EXPECT_EQ(Names(out.path()),
              (std::vector<std::string>{"earlier.mp4", "earlier.nosuchformat", "folder"}));
    EXPECT_EQ(ReadWholeFile(out.path() + "/earlier.nosuchformat"),
              (std::vector<std::uint8_t>{1, 2, 3}));
  }
}

// The show's archive and its music are inputs: a video is not written over them.
TEST(CaptureVideo, TheShowsOwnFilesAreNotReplaced) {
  if (!HaveProgram("ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
  const TempDir show;
  WriteShow(show, std::string(kFadeShow) + std::string(kMusic));
  const std::string music = show.Write("tone.wav", {1, 2, 3});
  for (const std::string& file : {show.path() + "/demo.dat", music}) {
    SCOPED_TRACE(file);
    const std::vector<std::uint8_t> before = ReadWholeFile(file);
    const ProcessResult run = CaptureVideo(show.path(), file, {"--to", "200"});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.errors.find(file + ": cannot write: it is one of the inputs"), std::string::npos)
        << run.errors;
    EXPECT_EQ(ReadWholeFile(file), before);
    EXPECT_EQ(Names(show.path()), (std::vector<std::string>{"demo.dat", "tone.wav"}));
  }
}

// Ctrl-C reaches ffmpeg as well as demo-capture, as from a terminal (timeout signals its whole
// process group), while the capture of a long show is under way.
TEST(CaptureVideo, AnInterruptLeavesNothing) {
  if (!HaveProgram("ffmpeg") || !HaveProgram("timeout")) GTEST_SKIP() << "ffmpeg is not installed";
  const TempDir show;
  WriteShow(show, "0 effect \"Fade\" 0 0 0 0xFF0000 1 1000000\n");
  const TempDir out;
  const std::string video = out.path() + "/show.mp4";
  const ProcessResult run = CaptureVideo(show.path(), video, {"--to", "1000000"},
                                         {"timeout", "--preserve-status", "-s", "INT", "2"});
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_NE(run.errors.find("demo-capture: interrupted; " + video + " was not written"),
            std::string::npos)
      << run.errors;
  EXPECT_EQ(Names(out.path()), std::vector<std::string>{});
}

}  // namespace
