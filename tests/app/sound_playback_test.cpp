// The real sound library on SDL's dummy output, which consumes sound at the real rate without
// a sound card.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <thread>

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

// A mono 16-bit WAV file of a sine tone.
std::vector<std::uint8_t> ToneWav(std::uint32_t rate, double seconds) {
  const auto frames = static_cast<std::uint32_t>(rate * seconds);
  std::vector<std::uint8_t> out = {'R', 'I', 'F', 'F'};
  Put32(out, 36 + frames * 2);
  for (const char c : std::string("WAVEfmt ")) out.push_back(static_cast<std::uint8_t>(c));
  Put32(out, 16);
  Put16(out, 1);
  Put16(out, 1);
  Put32(out, rate);
  Put32(out, rate * 2);
  Put16(out, 2);
  Put16(out, 16);
  for (const char c : std::string("data")) out.push_back(static_cast<std::uint8_t>(c));
  Put32(out, frames * 2);
  for (std::uint32_t i = 0; i < frames; ++i) {
    Put16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(8000 * std::sin(i * 0.05))));
  }
  return out;
}

TEST(SoundPlayback, MusicTimeFollowsThePlayingPosition) {
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  const TempDir folder;
  // 22 050 Hz mono: the library converts it, so a second of it is still 1 000 ms of show time.
  const std::string file = folder.Write("tone.wav", ToneWav(22050, 0.5));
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
  music.Free();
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
  music.Stop();
  music.Free();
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
