// The strip's geometry: columns to show times, the wheel's zoom about the pointer, and what the
// pointer names over a bar or a tick.
#include "tools/preview/timeline_strip.h"

#include <gtest/gtest.h>

namespace {

TEST(TimelineStrip, MapsColumnsToTimesZoomsAboutThePointerAndNamesWhatIsUnder) {
  CheckReport report;
  report.length = 3200;
  report.spans = {{3, "Scroll", 0, 2000, "timeline.txt:4", 2},
                  {3, "Fade", 2000, 3200, "timeline.txt:9", 5}};
  report.ticks = {{1000, 3, "param", "timeline.txt:6", 3}};
  TimelineStrip strip;
  strip.SetShow(report, Tempo{120, 0, 4});
  strip.Place(320, 180);  // the bottom 72 rows: a ruler, 8 layers, the waveform

  EXPECT_TRUE(strip.Contains(10, 120));
  EXPECT_FALSE(strip.Contains(10, 100));
  EXPECT_EQ(strip.TimeAt(0), 0);
  EXPECT_EQ(strip.TimeAt(100), 1000);
  // Rows of 6 pixels from row 115 on: layer 3 is rows 133 to 138.
  EXPECT_EQ(strip.Describe(50, 135),
            "layer 3: Scroll, record 2, timeline.txt:4, 0:00.000 to 0:02.000");
  EXPECT_EQ(strip.Describe(100, 135), "layer 3: param, record 3, timeline.txt:6, at 0:01.000");
  EXPECT_EQ(strip.Describe(250, 135),
            "layer 3: Fade, record 5, timeline.txt:9, 0:02.000 to 0:03.200");
  EXPECT_EQ(strip.Describe(50, 125), "");

  strip.Zoom(3, 100);  // in, about the pointer's column
  EXPECT_EQ(strip.TimeAt(100), 1000);
  EXPECT_LT(strip.TimeAt(319), 3200);
  strip.Zoom(-20, 100);  // out as far as the show
  EXPECT_EQ(strip.TimeAt(0), 0);
  EXPECT_EQ(strip.TimeAt(320), 3200);
}

}  // namespace
