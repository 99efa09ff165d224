#include "stage/clock.h"

#include <gtest/gtest.h>

namespace {

// A counter at 3 579 545 Hz, as on machines with the old timer chip: 3 579 ticks count as a
// millisecond, so the clock gains about 0.015 %.
class FakeCounter : public PerformanceCounter {
 public:
  std::int64_t QueryPerformanceCounter() override { return ticks; }
  std::int64_t QueryPerformanceFrequency() override { return 3'579'545; }
  void AdvanceMilliseconds(std::int64_t ms) { ticks += ms * 3579; }
  std::int64_t ticks = 0;
};

class FakeMusic : public MusicTime {
 public:
  std::int32_t Time() override { return time; }
  void SetPaused(bool pause) override { pauses.push_back(pause); }
  std::int32_t time = -1;
  std::vector<bool> pauses;
};

class ClockTest : public ::testing::Test {
 protected:
  FakeCounter counter;
  FakeMusic music;
  Clock clock{counter, music};
};

TEST_F(ClockTest, CountsCounterMillisecondsFromStart) {
  counter.ticks = 987'654'321'000;  // any absolute value
  clock.Start();
  EXPECT_EQ(clock.Now(), 0);
  counter.AdvanceMilliseconds(1234);
  EXPECT_EQ(clock.Now(), 1234);
}

TEST_F(ClockTest, WrapsWithTheCounterLowBits) {
  // Counter milliseconds keep 32 bits; a show straddling their wrap still counts on.
  counter.ticks = (std::int64_t{0xFFFFFF00} - 0) * 3579;
  clock.Start();
  counter.AdvanceMilliseconds(1000);
  EXPECT_EQ(clock.Now(), 1000);
}

TEST_F(ClockTest, PauseFreezesTheLastReadingAndResumesFromIt) {
  clock.Start();
  counter.AdvanceMilliseconds(700);
  EXPECT_EQ(clock.Now(), 700);
  counter.AdvanceMilliseconds(50);  // not read before the pause
  clock.TogglePause();
  counter.AdvanceMilliseconds(5000);
  EXPECT_EQ(clock.Now(), 700);
  EXPECT_EQ(clock.Now(), 700);
  clock.TogglePause();
  counter.AdvanceMilliseconds(10);
  EXPECT_EQ(clock.Now(), 710);
  EXPECT_EQ(music.pauses, (std::vector<bool>{true, false}));
}

// The preview's seek: running, the time goes on from the new one; paused, it stays there.
TEST_F(ClockTest, SeekMovesTheTimeRunningOrPaused) {
  clock.Start();
  counter.AdvanceMilliseconds(700);
  clock.Seek(20000);
  counter.AdvanceMilliseconds(30);
  EXPECT_EQ(clock.Now(), 20030);
  clock.TogglePause();
  clock.Seek(5000);
  counter.AdvanceMilliseconds(400);
  EXPECT_EQ(clock.Now(), 5000);
  clock.TogglePause();
  counter.AdvanceMilliseconds(20);
  EXPECT_EQ(clock.Now(), 5020);
}

TEST_F(ClockTest, PauseBeforeTheFirstReadingFreezesZero) {
  clock.Start();
  counter.AdvanceMilliseconds(300);
  clock.TogglePause();
  EXPECT_EQ(clock.Now(), 0);
  counter.AdvanceMilliseconds(300);
  clock.TogglePause();
  EXPECT_EQ(clock.Now(), 0);
}

TEST_F(ClockTest, MusicIsMasterAndTheCounterTakesOverSeamlessly) {
  clock.Start();
  counter.AdvanceMilliseconds(10'003);
  EXPECT_EQ(clock.Now(), 10'003);
  music.time = 10'000;  // music started with offset 10 000, a little late
  EXPECT_EQ(clock.Now(), 10'000);
  counter.AdvanceMilliseconds(40);
  music.time = 10'050;
  EXPECT_EQ(clock.Now(), 10'050);
  music.time = -1;  // the music has gone: the counter continues from the music's time
  counter.AdvanceMilliseconds(5);
  EXPECT_EQ(clock.Now(), 10'055);

  music.time = 0;  // music restarted with offset 0: time goes back with it
  EXPECT_EQ(clock.Now(), 0);
}

TEST(ClockSlowCounter, TicksBelowOneKilohertzCountAsMilliseconds) {
  class SlowCounter : public PerformanceCounter {
   public:
    std::int64_t QueryPerformanceCounter() override { return ticks; }
    std::int64_t QueryPerformanceFrequency() override { return 100; }
    std::int64_t ticks = 5;
  } counter;
  FakeMusic music;
  Clock clock(counter, music);
  clock.Start();
  counter.ticks += 25;
  EXPECT_EQ(clock.Now(), 25);
}

}  // namespace
