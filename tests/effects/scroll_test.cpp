#include "effects/scroll.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "effect_fixture.h"

namespace {

using ScrollTest = EffectTest;

std::vector<float> Positions(const Scroll& scroll) {
  std::vector<float> positions;
  for (const auto& strip : scroll.strips()) positions.push_back(strip.position);
  return positions;
}

// Rows of the viewport where some pixel is brighter than the grey background: the text.
std::vector<UINT> TextRows(const std::vector<std::uint32_t>& pixels) {
  std::vector<UINT> rows;
  for (UINT y = EffectTest::kTop; y < EffectTest::kBottom; ++y) {
    for (UINT x = 0; x < EffectTest::kWidth; ++x) {
      if (((pixels[y * EffectTest::kWidth + x] >> 8) & 0xFF) > 0xC0) {
        rows.push_back(y);
        break;
      }
    }
  }
  return rows;
}

TEST_F(ScrollTest, LaysOutCentredLinesAtEveryKindOfLineEnd) {
  const Scroll scroll(Params({Text(kLineEndsName), Int(100), Int(0)}), PlayerShowServices());
  const auto& lines = scroll.lines();
  ASSERT_EQ(lines.size(), 4u);  // A, B, C and the wide line; the empty line only takes room
  const LONG height = lines[0].rect.bottom - lines[0].rect.top;
  ASSERT_GT(height, 0);
  EXPECT_EQ(lines[0].text, "A");
  EXPECT_EQ(lines[0].rect.top, 0);
  EXPECT_EQ(lines[1].text, "B");
  EXPECT_EQ(lines[1].rect.top, 2 * height);  // after the empty line, as high as "X"
  EXPECT_EQ(lines[2].text, "C");
  EXPECT_EQ(lines[2].rect.top, 3 * height);
  for (const auto& line : lines) {
    EXPECT_NEAR(line.rect.left + line.rect.right, 512, 1) << line.text;  // centred
  }
  EXPECT_LT(lines[3].rect.left, 0);  // wider than the page: cut on both sides
  // The page ends after the wide line; 682 pixels more are scrolled at 100 pixels a second.
  EXPECT_EQ(scroll.duration(), (5 * height + 682) * 1000 / 100);
}

TEST_F(ScrollTest, ChoicesForOddFilesAndSpeeds) {
  const Scroll absent(Params({Text("absent.txt"), Int(100), Int(0)}), PlayerShowServices());
  EXPECT_TRUE(absent.lines().empty());
  EXPECT_EQ(absent.duration(), 6820);
  for (const std::int32_t speed : {0, -5}) {
    Scroll still(Params({Text(kCreditsName), Int(speed), Int(0)}), PlayerShowServices());
    EXPECT_FALSE(Frame(still, 0)) << speed;  // ends at once
  }
}

TEST_F(ScrollTest, FirstFrameMakesThreeStripsAndLaterOnesRecycleThem) {
  auto effect = Make("Scroll", Params({Text(kCreditsName), Int(512), Int(0)}));
  ASSERT_TRUE(effect);
  auto& scroll = static_cast<Scroll&>(*effect);
  ASSERT_TRUE(Frame(scroll, 0));
  EXPECT_EQ(Positions(scroll), (std::vector<float>{-2, -1, 0}));
  for (const auto& strip : scroll.strips()) EXPECT_TRUE(strip.texture);
  // pos − (−2) reaches 1.5 at pos −0.5, 550 ms at a strip a second.
  ASSERT_TRUE(Frame(scroll, 549));
  EXPECT_EQ(Positions(scroll), (std::vector<float>{-2, -1, 0}));
  ASSERT_TRUE(Frame(scroll, 551));
  EXPECT_EQ(Positions(scroll), (std::vector<float>{-1, 0, 1}));
  EXPECT_FALSE(Frame(scroll, scroll.duration()));
  ExpectStateForNextEffect();
}

// The page's top reaches the middle of the screen at pos −0.5 (550 ms at 512 pixels a second)
// and rises 10 units, the view's height, per strip: 36 pixels in 100 ms.
TEST_F(ScrollTest, TextScrollsUpOverThePictureBelow) {
  auto scroll = Make("Scroll", Params({Text(kCreditsName), Int(512), Int(0)}));
  ASSERT_TRUE(Frame(*scroll, 550, 0xFF404040));
  const auto first = Pixels();
  const auto rows = TextRows(first);
  ASSERT_FALSE(rows.empty());
  EXPECT_GE(rows.front(), 240u);  // the letters start a little below their cell's top
  EXPECT_LE(rows.front(), 250u);
  EXPECT_EQ(Rgb(first, 320, 100), 0x404040u);  // the strips are transparent around the text
  EXPECT_EQ(Rgb(first, 5, rows.front()), 0x404040u);

  ASSERT_TRUE(Frame(*scroll, 650, 0xFF404040));
  const auto later = TextRows(Pixels());
  ASSERT_FALSE(later.empty());
  EXPECT_NEAR(static_cast<int>(later.front()), static_cast<int>(rows.front()) - 36, 3);
}

// A slot that was never made leaves the picture on the slot selected before, not on a strip.
TEST_F(ScrollTest, MissingSlotDrawsOnTheSlotSelectedBefore) {
  auto scroll = Make("Scroll", Params({Text(kCreditsName), Int(512), Int(0)}), 3);
  ASSERT_TRUE(Frame(*scroll, 550, 0xFF404040));
  EXPECT_FALSE(TextRows(Pixels()).empty());
}

// After a device loss the strips are released, the device is reset and the next frame rebuilds
// them around the current position with every line they cover.
TEST_F(ScrollTest, ShowGoesOnAfterADeviceReset) {
  auto effect = Make("Scroll", Params({Text(kCreditsName), Int(512), Int(0)}));
  auto& scroll = static_cast<Scroll&>(*effect);
  ASSERT_TRUE(Frame(scroll, 0));
  ASSERT_TRUE(Frame(scroll, 700, 0xFF404040));
  const auto before = Pixels();
  ASSERT_FALSE(TextRows(before).empty());

  scroll.OnDeviceLost();
  EXPECT_TRUE(scroll.strips().empty());
  targets().ReleaseForReset();
  ASSERT_TRUE(Display::Instance().Reset());
  targets().Restore();

  ASSERT_TRUE(Frame(scroll, 700, 0xFF404040));
  EXPECT_EQ(Positions(scroll), (std::vector<float>{-1, 0, 1}));
  EXPECT_EQ(Pixels(), before);
}

}  // namespace
