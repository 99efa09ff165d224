/*
 * Checks how the music turns show time into a byte position in the stream and back, and which
 * sound library calls it makes in which order. A scripted library logs the calls as text and holds
 * one position, which a test sets directly or a seek changes through ChannelSetPosition, and from
 * which Time() is then worked out. Stream handles count up from 1 and 0 means failure, so the
 * logged numbers tell which stream a call was for.
 */
#include "stage/music.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records the calls the music makes and plays back scripted positions: exact byte positions
// cannot be had from a real output.
class ScriptedSound : public SoundLibrary {
 public:
  bool Init(int, std::uint32_t, std::uint32_t) override { return Record("Init"); }
  bool Start() override { return Record("Start"); }
  bool Pause() override { return Record("Pause"); }
  Handle StreamCreateFile(const std::string& file) override {
    Record("StreamCreateFile " + file);
    return file == "missing.ogg" ? 0 : ++lastStream;
  }
  bool StreamPlay(Handle stream) override {
    Record("StreamPlay " + std::to_string(stream));
    return stream != 0;
  }
  // Not logged, so that reading the time leaves the list of calls as it was.
  std::uint64_t ChannelGetPosition(Handle) override { return position; }
  bool ChannelSetPosition(Handle channel, std::uint64_t to) override {
    position = to;
    return Record("ChannelSetPosition " + std::to_string(channel) + " " + std::to_string(to));
  }
  bool ChannelStop(Handle channel) override {
    return Record("ChannelStop " + std::to_string(channel));
  }
  bool StreamFree(Handle stream) override { return Record("StreamFree " + std::to_string(stream)); }
  bool Free() override { return Record("Free"); }

  bool Record(const std::string& call) {
    calls.push_back(call);
    return true;
  }
  std::vector<std::string> calls;
  std::uint64_t position = 0;
  Handle lastStream = 0;
};

// A seek moves the music to where the clock would have it: the show time less the offset.
TEST(Music, SeekPlaysFromTheShowTimeLessTheOffset) {
  ScriptedSound sound;
  Music music(sound);
  music.Seek(9000);  // no music: nothing to move
  ASSERT_TRUE(music.Play("song.ogg", 5000));
  music.Seek(7000);
  // 7000 - 5000 = 2000 ms into the music, at 176.4 bytes a millisecond, is byte 352 800.
  EXPECT_EQ(sound.calls.back(), "ChannelSetPosition 1 352800");
  EXPECT_EQ(music.Time(), 7000);
  music.Seek(4000);  // before the music's start: from its beginning
  EXPECT_EQ(sound.calls.back(), "ChannelSetPosition 1 0");
}

// 176 400 bytes make a second; the division drops the remainder.
TEST(Music, TimeIsOffsetPlusHeardMilliseconds) {
  ScriptedSound sound;
  Music music(sound);
  EXPECT_EQ(music.Time(), -1);
  ASSERT_TRUE(music.Play("song.ogg", 5000));
  // 177 bytes are just over 1 ms and count as 1; 1763 are just under 10 and count as 9. The hour
  // is 635 040 000 bytes, which times 1000 no longer fits in 32 bits.
  const std::pair<std::uint64_t, std::int32_t> cases[] = {
      {0, 5000},
      {176, 5000},
      {177, 5001},
      {1763, 5009},
      {1764, 5010},
      {176'400, 6000},
      {176'400ull * 3600, 3'605'000}};  // an hour of music
  for (const auto& [position, time] : cases) {
    sound.position = position;
    EXPECT_EQ(music.Time(), time) << position;
  }
}

TEST(Music, PlayStopsAndFreesTheEarlierMusicFirst) {
  ScriptedSound sound;
  Music music(sound);
  music.Play("a.ogg", 0);
  music.Play("b.ogg", 0);
  // The first stream is stopped and freed before the second file is opened.
  EXPECT_EQ(sound.calls, (std::vector<std::string>{
                             "Start", "StreamCreateFile a.ogg", "StreamPlay 1", "ChannelStop 1",
                             "StreamFree 1", "Start", "StreamCreateFile b.ogg", "StreamPlay 2"}));
  sound.calls.clear();
  music.Stop();
  music.Stop();
  // The second Stop() finds no stream and makes no call.
  EXPECT_EQ(sound.calls, (std::vector<std::string>{"ChannelStop 2", "StreamFree 2"}));
}

TEST(Music, PauseOnlyWhileMusicPlays) {
  ScriptedSound sound;
  Music music(sound);
  music.SetPaused(true);
  EXPECT_TRUE(sound.calls.empty());
  EXPECT_FALSE(music.Play("missing.ogg", 0));
  EXPECT_EQ(music.Time(), -1);
  music.SetPaused(true);
  // The failed stream is still handed to StreamPlay as 0, and the pause after it adds no call.
  EXPECT_EQ(sound.calls,
            (std::vector<std::string>{"Start", "StreamCreateFile missing.ogg", "StreamPlay 0"}));
  music.Play("song.ogg", 0);
  sound.calls.clear();
  music.SetPaused(true);
  music.SetPaused(false);
  EXPECT_EQ(sound.calls, (std::vector<std::string>{"Pause", "Start"}));
}

}  // namespace
