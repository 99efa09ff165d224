// The real sound library on SDL's dummy output, which consumes sound at the real rate without
// a sound card.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "platform/sound/sound_file_stream.h"
#include "stage/music.h"
#include "support/temp_dir.h"

namespace {

void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// The value of a 16-bit WAV file's sample at this frame and channel: a sine tone, each
// channel at its own pitch.
std::int16_t ToneSample(std::uint32_t frame, std::uint32_t channel) {
  return static_cast<std::int16_t>(8000 * std::sin(frame * (0.05 + 0.03 * channel)));
}

// A 16-bit WAV file of these samples; rate is what its header claims.
std::vector<std::uint8_t> Wav(std::uint32_t rate, std::uint32_t frames, std::uint16_t channels,
                              const std::function<std::int16_t(std::uint32_t, std::uint32_t)>& at) {
  const std::uint32_t bytes = frames * channels * 2;
  std::vector<std::uint8_t> out = {'R', 'I', 'F', 'F'};
  Put32(out, 36 + bytes);
  for (const char c : std::string("WAVEfmt ")) out.push_back(static_cast<std::uint8_t>(c));
  Put32(out, 16);
  Put16(out, 1);
  Put16(out, channels);
  Put32(out, rate);
  Put32(out, rate * channels * 2);
  Put16(out, static_cast<std::uint16_t>(channels * 2));
  Put16(out, 16);
  for (const char c : std::string("data")) out.push_back(static_cast<std::uint8_t>(c));
  Put32(out, bytes);
  for (std::uint32_t i = 0; i < frames; ++i) {
    for (std::uint32_t c = 0; c < channels; ++c) Put16(out, static_cast<std::uint16_t>(at(i, c)));
  }
  return out;
}

// A 16-bit WAV file of a tone.
std::vector<std::uint8_t> ToneWav(std::uint32_t rate, std::uint32_t frames,
                                  std::uint16_t channels = 1) {
  return Wav(rate, frames, channels, ToneSample);
}

// Everything a stream yields, read in pieces of this many frames.
std::vector<std::int16_t> ReadWhole(SoundFileStream& stream, std::uint32_t piece) {
  std::vector<std::int16_t> all;
  std::vector<std::int16_t> buffer(std::size_t{piece} * 2);
  for (std::uint32_t got = piece; got == piece;) {
    got = stream.Read(buffer.data(), piece);
    all.insert(all.end(), buffer.begin(), buffer.begin() + got * 2);
  }
  // Short only at the end: nothing follows.
  EXPECT_EQ(stream.Read(buffer.data(), piece), 0u);
  return all;
}

TEST(SoundFileStream, StreamsTheFileInPiecesOfAnySize) {
  const TempDir folder;
  // Three channels at the output's rate: the first two are kept, unchanged but for the round
  // trip through floats.
  constexpr std::uint32_t kFrames = 30'000;
  const std::string file = folder.Write("tone.wav", ToneWav(44100, kFrames, 3));
  for (const std::uint32_t piece : {1u, 1000u, 4096u, 50'000u}) {
    SCOPED_TRACE(piece);
    auto stream = SoundFileStream::Open(file);
    ASSERT_TRUE(stream);
    const std::vector<std::int16_t> all = ReadWhole(*stream, piece);
    ASSERT_EQ(all.size(), std::size_t{kFrames} * 2);
    for (std::uint32_t i = 0; i < kFrames; i += 997) {
      EXPECT_NEAR(all[i * 2], ToneSample(i, 0), 1) << i;
      EXPECT_NEAR(all[i * 2 + 1], ToneSample(i, 1), 1) << i;
    }
  }
  // 22 050 Hz mono becomes exactly twice the frames, the same sound on both sides, up to the
  // file's last frame.
  auto stream = SoundFileStream::Open(folder.Write("low.wav", ToneWav(22050, 11025)));
  ASSERT_TRUE(stream);
  const std::vector<std::int16_t> all = ReadWhole(*stream, 1024);
  ASSERT_EQ(all.size(), std::size_t{22050} * 2);
  for (std::size_t i = 0; i < all.size(); i += 2) ASSERT_EQ(all[i], all[i + 1]) << i;
  for (const std::uint32_t frame : {100u, 5000u, 11020u}) {
    EXPECT_NEAR(all[frame * 4], ToneSample(frame, 0), 400) << frame;
  }
}

// At any other rate each output frame is the file's tone at that instant: the band-limited
// interpolation is within a few steps of the ideal one, and the length is the file's.
TEST(SoundFileStream, ConvertsEveryRateToTheSoundAtEachInstant) {
  const TempDir folder;
  for (const std::uint32_t rate : {8000u, 32000u, 48000u, 96000u, 384000u}) {
    SCOPED_TRACE(rate);
    const std::uint32_t frames = rate / 2;
    auto stream = SoundFileStream::Open(folder.Write("tone.wav", ToneWav(rate, frames, 2)));
    ASSERT_TRUE(stream);
    const std::vector<std::int16_t> all = ReadWhole(*stream, 1000);
    ASSERT_EQ(all.size(), std::size_t{22050} * 2);
    // Away from the ends, where the filter reaches past the file's sound.
    for (std::uint32_t n = 2000; n < 20000; n += 331) {
      const double at = static_cast<double>(n) * rate / 44100;
      for (std::uint32_t c = 0; c < 2; ++c) {
        const double ideal = 8000 * std::sin(at * (0.05 + 0.03 * c));
        EXPECT_NEAR(all[2 * n + c], ideal, 8) << n << " " << c;
      }
    }
  }
}

// The preview's seek: the stream goes on from the frame asked for, and past the end it is over.
TEST(SoundFileStream, SeekGoesOnFromThatFrame) {
  const TempDir folder;
  constexpr std::uint32_t kFrames = 30'000;
  auto stream = SoundFileStream::Open(folder.Write("tone.wav", ToneWav(44100, kFrames)));
  ASSERT_TRUE(stream);
  std::vector<std::int16_t> buffer(2000);
  stream->Read(buffer.data(), 1000);
  for (const std::uint32_t frame : {20'000u, 3'000u}) {
    stream->Seek(frame);
    const std::vector<std::int16_t> rest = ReadWhole(*stream, 1000);
    ASSERT_EQ(rest.size(), std::size_t{kFrames - frame} * 2) << frame;
    EXPECT_NEAR(rest[0], ToneSample(frame, 0), 1) << frame;
    EXPECT_NEAR(rest[2 * 777], ToneSample(frame + 777, 0), 1) << frame;
  }
  stream->Seek(kFrames + 10);
  EXPECT_EQ(stream->Read(buffer.data(), 1000), 0u);
}

TEST(SoundFileStream, RefusesWhatIsNoPlayableFile) {
  const TempDir folder;
  ASSERT_EQ(::mkfifo((folder.path() + "/pipe").c_str(), 0600), 0);
  std::filesystem::create_directory(folder.path() + "/folder");
  folder.Write("text.wav", {'n', 'o', 't', ' ', 's', 'o', 'u', 'n', 'd'});
  // A rate no sound is recorded at would make every output block decode millions of frames.
  folder.Write("fast.wav", ToneWav(10'000'000, 100));
  for (const char* name : {"missing.wav", "pipe", "folder", "text.wav", "fast.wav"}) {
    EXPECT_FALSE(SoundFileStream::Open(folder.path() + "/" + name)) << name;
  }
}

TEST(SoundPlayback, MusicTimeFollowsThePlayingPosition) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  const TempDir folder;
  // 22 050 Hz mono: the library converts it, so a second of it is still 1 000 ms of show time.
  const std::string file = folder.Write("tone.wav", ToneWav(22050, 11025));
  SoundLibrary& sound = SoundLibrary::Instance();
  Music music(sound);
  ASSERT_TRUE(music.Init());
  EXPECT_FALSE(music.Play(folder.path() + "/missing.wav", 0));
  ASSERT_TRUE(music.Play(file, 2000));
  const std::int32_t first = music.Time();
  EXPECT_GE(first, 2000);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const std::int32_t later = music.Time();
  EXPECT_GT(later, first);
  // Paused, the position stands still.
  music.SetPaused(true);
  const std::int32_t paused = music.Time();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(music.Time(), paused);
  music.SetPaused(false);
  // Past the end of the sound the time keeps counting.
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  EXPECT_GT(music.Time(), 2500);
  music.Stop();
  EXPECT_EQ(music.Time(), -1);
  music.Shutdown();
}

TEST(SoundPlayback, TheBundledShowsOggVorbisMusicPlays) {
  const std::string file = std::string(DEMO_BINARY_DIR) + "/show/theme.ogg";
  if (!std::filesystem::exists(file)) GTEST_SKIP() << file << " is not built";
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  Music music(SoundLibrary::Instance());
  ASSERT_TRUE(music.Init());
  ASSERT_TRUE(music.Play(file, 500));
  const std::int32_t first = music.Time();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_GT(music.Time(), first);
  music.Shutdown();
}

// Music at other rates through the whole sound path, written by SDL's disk output as it plays:
// bursts lie in the output exactly where the file has them, and the music's time read as they
// are played agrees with what the output holds by then within one output buffer.
TEST(SoundPlayback, MusicAtAnyRateKeepsTheFilesOwnPositions) {
  struct Case {
    std::uint32_t rate;
    std::uint16_t channels;
  };
  // The bursts' starts in the file, in 10 ms, where both rates have a frame.
  const std::vector<std::uint32_t> bursts = {25, 125, 225};
  constexpr std::uint32_t kBurstFrames = 441;    // 10 ms of output
  constexpr std::uint32_t kBufferFrames = 1024;  // what the library asks SDL for
  for (const Case c : {Case{48000, 2}, Case{32000, 1}, Case{96000, 2}}) {
    SCOPED_TRACE(c.rate);
    const TempDir folder;
    const std::uint32_t per10 = c.rate / 100;
    const std::string file = folder.Write(
        "bursts.wav", Wav(c.rate, per10 * 250, c.channels, [&](std::uint32_t i, std::uint32_t) {
          for (const std::uint32_t at : bursts) {
            if (i >= at * per10 && i < at * per10 + per10) return std::int16_t{16384};
          }
          return std::int16_t{0};
        }));
    const std::string played = folder.path() + "/played.raw";
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", played.c_str(), 1);
    const auto written = [&] {
      std::error_code error;
      const auto size = std::filesystem::file_size(played, error);
      return error ? std::uint64_t{0} : size / 4;
    };
    Music music(SoundLibrary::Instance());
    ASSERT_TRUE(music.Init());
    const std::uint64_t before = written();
    ASSERT_TRUE(music.Play(file, 0));
    // (music's time, output frames written) while it plays, where no buffer was written between.
    std::vector<std::pair<std::int32_t, std::uint64_t>> readings;
    while (readings.empty() || readings.back().first < 2600) {
      const std::uint64_t first = written();
      const std::int32_t time = music.Time();
      if (written() == first) readings.emplace_back(time, first);
      std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    music.Shutdown();

    std::vector<std::int16_t> left;
    std::ifstream in(played, std::ios::binary);
    for (std::int16_t pair[2]; in.read(reinterpret_cast<char*>(pair), sizeof pair);) {
      left.push_back(pair[0]);
    }
    // Where each burst rises past half its height.
    std::vector<std::uint64_t> starts;
    for (std::uint64_t frame = 0; frame < left.size(); ++frame) {
      if (left[frame] >= 8192 && (starts.empty() || frame > starts.back() + 2 * kBurstFrames)) {
        starts.push_back(frame);
      }
    }
    ASSERT_EQ(starts.size(), bursts.size());
    // Where the music's frame 0 went out.
    const std::uint64_t start = starts[0] - bursts[0] * 441;
    EXPECT_GE(start, before);
    for (std::size_t i = 0; i < bursts.size(); ++i) {
      EXPECT_EQ(starts[i] - start, bursts[i] * 441) << "burst " << i;
    }
    // The output holds what was mixed; what has been heard lies one buffer behind it, give or
    // take one buffer and the millisecond the time is rounded to. One reading can be late by as
    // long as a loaded machine keeps this thread waiting between its two looks at the output, so
    // the readings are held to that as a whole, by their median.
    std::vector<double> deviations;
    for (const auto& [time, frames] : readings) {
      if (frames <= start + kBufferFrames) continue;
      const double heard = time * 44.1;
      const double mixed = static_cast<double>(frames - start);
      deviations.push_back(std::abs(heard - (mixed - kBufferFrames)));
    }
    ASSERT_FALSE(deviations.empty());
    const auto middle = deviations.begin() + static_cast<std::ptrdiff_t>(deviations.size() / 2);
    std::nth_element(deviations.begin(), middle, deviations.end());
    EXPECT_LE(*middle, kBufferFrames + 45) << deviations.size() << " readings";
  }
}

TEST(SoundPlayback, WithoutADeviceEveryCallFailsQuietly) {
  ::setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  Music music(SoundLibrary::Instance());
  EXPECT_FALSE(music.Init());
  EXPECT_FALSE(music.Play("anything.wav", 0));
  EXPECT_EQ(music.Time(), -1);
  music.SetPaused(true);
  music.Stop();
}

}  // namespace
