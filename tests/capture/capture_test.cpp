// demo-capture's rendering: pictures in-process, so that a test effect of our own draws the show,
// and videos through the program itself.
#include "tools/capture/capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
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

// Milliseconds into the sound of its first loud sample at or after a time; -1 when none is.
double FirstSound(const std::vector<std::int16_t>& sound, int milliseconds) {
  const auto from = sound.begin() + std::min<std::ptrdiff_t>(sound.size(), milliseconds * 441 / 10);
  const auto loud =
      std::find_if(from, sound.end(), [](std::int16_t sample) { return std::abs(sample) > 1000; });
  return loud == sound.end() ? -1 : static_cast<double>(loud - sound.begin()) / 44.1;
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
    std::function<std::int32_t(int)> shown;  // the show time of each picture
    int firstSound;                          // milliseconds into the video
    std::vector<int> heard;                  // times into the video with sound
    std::vector<int> silence;                // and without
  };
  const Case cases[] = {
      // The music starts at 1 000 and the clock goes back to 700 with it; pictures up to 2 060,
      // where the fade has ended and the end is posted.
      {"the whole show",
       kMusic,
       true,
       {},
       60,
       [](int i) { return i < 25 ? 40 * i : 40 * i - 300; },
       1000,
       {1050, 1550, 2000, 2300},
       {900, 1300}},
      {"a span",
       kMusic,
       true,
       {"--from", "390", "--to", "1600"},
       38,
       [](int i) { return i < 15 ? 400 + 40 * i : 700 + 40 * (i - 15); },
       600,
       {650},
       {500, 900}},
      // From where the music already plays: at 620 ms into its file, in its tone.
      {"a span inside the music",
       kMusic,
       true,
       {"--from", "1300", "--to", "1600"},
       8,
       [](int i) { return 1320 + 40 * i; },
       0,
       {20, 250},
       {}},
      // The second command runs at 1 620 (1 920 into the video) and moves the clock on to 1 700:
      // its file plays from its start there.
      {"music replaced",
       "1000 music 700 \"tone.wav\"\n1600 music 1700 \"tone.wav\"\n",
       true,
       {},
       58,
       [](int i) { return i < 25   ? 40 * i
                          : i < 48 ? 40 * i - 300
                                   : 1700 + 40 * (i - 48); },
       1000,
       {1050, 1550, 1850, 1950, 2050},
       {1300, 2150, 2250}},
      // A file the player cannot play moves no time.
      {"no music file",
       kMusic,
       false,
       {"--to", "1000"},
       26,
       [](int i) { return 40 * i; },
       0,
       {},
       {}},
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
      if (const auto expected = FadeShowColor(test.shown(i))) {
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
    EXPECT_NEAR(FirstSound(sound, 0), test.firstSound, 10);
    for (const int time : test.heard) EXPECT_GT(Loudness(sound, time), 1000) << time;
    for (const int time : test.silence) EXPECT_LT(Loudness(sound, time), 100) << time;
  }
}

// The first picture, from one, whose middle is mostly blue; -1 when none is.
int FirstBluePicture(const std::vector<std::uint32_t>& colors, std::size_t from) {
  for (std::size_t i = from; i < colors.size(); ++i) {
    if ((colors[i] & 0xFF) > 0xC0 && (colors[i] >> 16) < 0x40) return static_cast<int>(i);
  }
  return -1;
}

// The player's clock jumps when music starts at an offset other than the time it runs at: back
// (the times before are shown again while the music's start plays) or ahead (the times between
// are never shown). A 20 ms burst at 520 ms and at 2 520 ms into the music, and a picture that
// turns blue at show time 3 520, land together where the viewer sees and hears them.
TEST(CaptureVideo, ThePicturesAndSoundFollowTheClocksJumps) {
  if (!HaveProgram("ffmpeg") || !HaveProgram("ffprobe")) GTEST_SKIP() << "ffmpeg is not installed";
  struct Case {
    const char* name;
    const char* music;
    std::vector<int> bursts;  // milliseconds into the video
    int blue;                 // the picture that turns blue
    double seconds;           // the video's length: to 80 ms past the show's end at 4 000
  };
  const Case cases[] = {
      // 0 to 3 000, then 1 000 to 4 000 again: the music's start is heard at 3 000.
      {"back", "3000 music 1000 \"burst.wav\"\n", {3520, 5520}, 138, 6.12},
      // 0 to 1 000, then 3 000 to 4 000.
      {"ahead", "1000 music 3000 \"burst.wav\"\n", {1520}, 38, 2.12},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const TempDir folder;
    // Commands run in file order: the music's first, at its own time.
    WriteShow(folder, "0 effect \"Fade\" 0 1 0 0xFF0000 1 4000\n" + std::string(test.music) +
                          "3520 effect \"Fade\" 3520 0 0 0x0000FF 1 480\n");
    const ProcessResult made = RunProcess(
        {"ffmpeg", "-v", "error", "-f", "lavfi", "-i",
         "aevalsrc=if(between(t\\,0.52\\,0.54)+between(t\\,2.52\\,2.54)\\,0.5*sin(2*PI*440*t)"
         "\\,0):s=44100:d=6:c=stereo",
         "-c:a", "pcm_s16le", "-y", folder.path() + "/burst.wav"});
    ASSERT_EQ(made.exitStatus, 0) << made.errors;
    const std::string video = folder.path() + "/show.mp4";
    const ProcessResult run = CaptureVideo(folder.path(), video);
    ASSERT_EQ(run.exitStatus, 0) << run.errors;

    auto streams = Streams(video);
    EXPECT_NEAR(std::stod(streams["video"]["duration"]), test.seconds, 0.001);
    const std::vector<std::uint32_t> colors = MiddlePixels(video, 160, 120);
    EXPECT_EQ(FirstBluePicture(colors, 0), test.blue);
    const std::vector<std::int16_t> sound = Sound(video);
    int from = 0;
    for (const int burst : test.bursts) {
      const double heard = FirstSound(sound, from);
      EXPECT_NEAR(heard, burst, 2) << burst;
      from = burst + 100;
    }
    // The last burst and the blue picture: within one picture.
    EXPECT_NEAR(FirstSound(sound, test.bursts.back() - 100), test.blue * 40, 40);
    EXPECT_LT(FirstSound(sound, from), 0);  // no burst more
  }
}

// A WAV file of 16-bit samples with what its header claims, and the samples it holds.
std::vector<std::uint8_t> Wav(std::uint16_t channels, std::uint32_t rate,
                              const std::vector<std::int16_t>& samples) {
  std::vector<std::uint8_t> bytes;
  const auto put = [&](std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
  };
  const auto tag = [&](std::string_view text) {
    for (const char c : text) bytes.push_back(static_cast<std::uint8_t>(c));
  };
  const std::uint32_t data = static_cast<std::uint32_t>(samples.size() * 2);
  const std::uint16_t align = static_cast<std::uint16_t>(std::max(1, channels * 2));
  tag("RIFF");
  put(36 + data, 4);
  tag("WAVE");
  tag("fmt ");
  put(16, 4);
  put(1, 2);  // PCM
  put(channels, 2);
  put(rate, 4);
  put(rate * align, 4);
  put(align, 2);
  put(16, 2);
  tag("data");
  put(data, 4);
  for (const std::int16_t sample : samples) put(static_cast<std::uint16_t>(sample), 2);
  return bytes;
}

// Music files the player plays nothing for leave the video silent there, named by the show's
// own name for them; music that plays lasts as long as the pictures, whatever its file claims.
TEST(CaptureVideo, OddMusicFilesPlayAsThePlayerPlaysThem) {
  if (!HaveProgram("ffmpeg") || !HaveProgram("ffprobe")) GTEST_SKIP() << "ffmpeg is not installed";
  // A loud square wave.
  std::vector<std::int16_t> loud(2048);
  for (std::size_t i = 0; i < loud.size(); ++i) loud[i] = i % 64 < 32 ? 20000 : -20000;
  struct Case {
    const char* name;
    std::vector<std::uint8_t> file;
    bool plays;
  };
  std::vector<std::uint8_t> cut = Wav(2, 44100, loud);
  cut.resize(30);
  const Case cases[] = {
      {"no channels", Wav(0, 44100, loud), false},
      {"a rate of 0", Wav(2, 0, loud), false},
      {"a rate of 2^31-1", Wav(2, 0x7FFFFFFF, loud), false},
      {"a cut header", cut, false},
      {"255 channels", Wav(255, 44100, loud), true},
      // 2 048 s of sound in 4 KB.
      {"4 KB at 1 Hz", Wav(1, 1, loud), true},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const TempDir folder;
    WriteShow(folder, "0 music 0 \"odd.wav\"\n0 effect \"Fade\" 0 0 0 0xFF0000 1 2000\n");
    folder.Write("odd.wav", test.file);
    const std::string video = folder.path() + "/show.mp4";
    const ProcessResult run = CaptureVideo(folder.path(), video);
    ASSERT_EQ(run.exitStatus, 0) << run.errors;
    // Never a temporary file or the folder the show is played from.
    EXPECT_EQ(run.errors.find('/'), std::string::npos) << run.errors;
    auto streams = Streams(video);
    const double seconds = std::stod(streams["video"]["duration"]);
    EXPECT_NEAR(seconds, 2.12, 0.001);
    if (!test.plays) {
      EXPECT_NE(run.errors.find("demo-capture: the music file odd.wav is not sound the player "
                                "plays; the video is silent there\n"),
                std::string::npos)
          << run.errors;
      EXPECT_EQ(streams.count("audio"), 0u);
      continue;
    }
    EXPECT_EQ(run.errors.find("demo-capture"), std::string::npos) << run.errors;
    ASSERT_EQ(streams.count("audio"), 1u);
    EXPECT_NEAR(std::stod(streams["audio"]["duration"]), seconds, 1024 / 44100.0);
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

// Links planted in the pictures' folder are replaced by the pictures, never written through:
// nothing outside the folder changes or appears, and what a link pointed at is kept.
TEST(CaptureVideo, PlantedLinksAreReplaced) {
  const TempDir show;
  WriteShow(show, kFadeShow);
  struct Case {
    const char* name;
    const char* target;  // of the link frame_0000100.png, from the pictures' folder
  };
  const Case cases[] = {
      {"a file outside", "../victim.txt"}, {"nothing outside", "../created.png"},
      {"an absolute path outside", ""},  // the victim, named absolutely
      {"a file inside", "kept.png"},       {"a folder outside", ".."},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const TempDir top;
    const std::vector<std::uint8_t> victim = {1, 2, 3};
    top.Write("victim.txt", victim);
    const std::string out = top.path() + "/frames";
    std::filesystem::create_directory(out);
    const std::string kept = top.Write("frames/kept.png", victim);
    const std::string link = out + "/frame_0000100.png";
    std::filesystem::create_symlink(*test.target ? test.target : top.path() + "/victim.txt", link);
    const ProcessResult run = RunProcess({BuiltProgram("demo-capture"), "--dir", show.path(),
                                          "--size", "160x120", "--at", "100", "--out", out});
    ASSERT_EQ(run.exitStatus, 0) << run.errors;
    EXPECT_FALSE(std::filesystem::is_symlink(link));
    EXPECT_TRUE(Near(PngPixel(link, 80, 60), 0xFF0000));
    EXPECT_EQ(ReadWholeFile(top.path() + "/victim.txt"), victim);
    EXPECT_EQ(ReadWholeFile(kept), victim);
    EXPECT_EQ(Names(top.path()), (std::vector<std::string>{"frames", "victim.txt"}));
    EXPECT_EQ(Names(out), (std::vector<std::string>{"frame_0000100.png", "kept.png"}));
  }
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

// A video that cannot be written whole fails, though Debian's ffmpeg ends well after a trailer
// it could not write: on a full disk (a small file system of its own, where the test may mount
// one) and past a file-size limit.
TEST(CaptureVideo, AVideoThatDoesNotFitFails) {
  if (!HaveProgram("ffmpeg") || !HaveProgram("ffprobe")) GTEST_SKIP() << "ffmpeg is not installed";
  const TempDir show;
  WriteShow(show, kFadeShow);
  struct Case {
    const char* name;
    // Runs the capture with the limit on the folder of the video.
    std::vector<std::string> (*wrap)(const std::string& folder);
    const char* expected;
  };
  const Case cases[] = {
      {"a full disk",
       [](const std::string& folder) -> std::vector<std::string> {
         return {"unshare",
                 "--user",
                 "--map-root-user",
                 "--mount",
                 "sh",
                 "-c",
                 "mount -t tmpfs -o size=4k tmpfs \"$0\" && exec \"$@\"",
                 folder};
       },
       "No space left on device"},
      {"a file-size limit",
       [](const std::string&) -> std::vector<std::string> {
         return {"sh", "-c", "ulimit -f 4 && exec \"$@\"", "sh"};
       },
       "File too large"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    const TempDir out;
    std::vector<std::string> wrap = test.wrap(out.path());
    if (wrap[0] == "unshare") {
      std::vector<std::string> probe = wrap;
      probe.push_back("true");
      if (!HaveProgram("unshare") || RunProcess(probe).exitStatus != 0) {
        std::printf("skipped %s: this system lets the test mount no file system\n", test.name);
        continue;
      }
    }
    const std::string video = out.path() + "/show.mp4";
    const ProcessResult run = CaptureVideo(show.path(), video, {"--to", "2000"}, wrap);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.errors.find("Error writing trailer of " + video + ": " + test.expected + "; " +
                              video + " was not written"),
              std::string::npos)
        << run.errors;
    EXPECT_EQ(Names(out.path()), std::vector<std::string>{});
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
// process group), while the capture of a long show is under way; so do a termination request and
// a lost terminal.
TEST(CaptureVideo, AnInterruptLeavesNothing) {
  if (!HaveProgram("ffmpeg") || !HaveProgram("timeout")) GTEST_SKIP() << "ffmpeg is not installed";
  const TempDir show;
  WriteShow(show, "0 effect \"Fade\" 0 0 0 0xFF0000 1 1000000\n");
  for (const char* signal : {"INT", "TERM", "HUP"}) {
    SCOPED_TRACE(signal);
    const TempDir out;
    const std::string video = out.path() + "/show.mp4";
    const ProcessResult run = CaptureVideo(show.path(), video, {"--to", "1000000"},
                                           {"timeout", "--preserve-status", "-s", signal, "2"});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_NE(run.errors.find("demo-capture: interrupted; " + video + " was not written"),
              std::string::npos)
        << run.errors;
    EXPECT_EQ(Names(out.path()), std::vector<std::string>{});
  }
}

}  // namespace
