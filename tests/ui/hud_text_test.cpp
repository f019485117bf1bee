/*
 * Checks the run HUD's pure helpers: Roman numerals, the run clock, the wave line, the air-jump
 * pips and the fading status list. The status list is a plain vector passed by reference.
 * pushStatus appends entries, and updateStatusList subtracts elapsed time and drops entries that
 * reach zero. The alpha helpers turn an entry's remaining seconds into opacities.
 */
#include "ui/run/hud_text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace ve {
namespace {

TEST(HudText, RomanNumeralsUpToTenThenAQuestionMark) {
  const char* expected[] = {"", "I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X"};
  // Level 0 is an empty string rather than "?".
  for (int level = 0; level <= 10; ++level) EXPECT_STREQ(romanNumeral(level), expected[level]) << level;
  EXPECT_STREQ(romanNumeral(11), "?");
  // Both ends outside 0..10, above and below, give "?".
  EXPECT_STREQ(romanNumeral(-1), "?");
}

TEST(HudText, ClockCountsDownThenShowsTheExcessAsOvertime) {
  struct Case {
    bool countdown;
    float timeline, seconds;
    const char* text;
    bool overtime;
  };
  // A countdown rounds the remaining time up: 0.5 s elapsed of 900 still reads 15:00, and 899.5
  // reads 00:01. Past the end, the excess is rounded down and negated, so 1000.5 leaves 100.5 s,
  // which reads -01:40. Overtime starts strictly after the timeline, so 900.2 is overtime yet
  // reads 00:00. Elapsed mode floors, so 61.9 reads 01:01, and minutes never roll into hours (4000
  // s is 66:40).
  const Case cases[] = {
      {true, 900.0f, 0.0f, "15:00", false},   {true, 900.0f, 0.5f, "15:00", false},
      {true, 900.0f, 899.5f, "00:01", false}, {true, 900.0f, 900.0f, "00:00", false},
      {true, 900.0f, 900.2f, "00:00", true},  {true, 900.0f, 901.0f, "-00:01", true},
      {true, 900.0f, 1000.5f, "-01:40", true}, {false, 900.0f, 61.9f, "01:01", false},
      {false, 10.0f, 4000.0f, "66:40", false},  // elapsed time never reads as overtime
  };
  for (const Case& c : cases) {
    const RunClock clock = runClock(c.countdown, c.timeline, c.seconds);
    EXPECT_STREQ(clock.text, c.text) << c.seconds;
    EXPECT_EQ(clock.overtime, c.overtime) << c.seconds;
  }
}

TEST(HudText, WaveLine) {
  // The pit flag wins over overtime.
  EXPECT_EQ(waveLine(true, true, 3, true), "The Pit");
  EXPECT_EQ(waveLine(false, true, 3, true), "Overtime");
  // The shown wave number is the index plus one, so index -1 reads "Wave 0".
  EXPECT_EQ(waveLine(false, false, 3, true), "Wave 4 (elite)");
  EXPECT_EQ(waveLine(false, false, 3, false), "Wave 4");
  EXPECT_EQ(waveLine(false, false, -1, true), "Wave 0");
}

TEST(HudText, AirJumpPips) {
  // A fractional 1.5 gives two pips: the first full and the second half filled.
  const AirJumpPips half = airJumpPips(1.5f);
  EXPECT_EQ(half.count, 2);
  EXPECT_FLOAT_EQ(airJumpPipFill(half, 0), 1.0f);
  EXPECT_FLOAT_EQ(airJumpPipFill(half, 1), 0.5f);
  // 2.03 still gives two pips, the second full, so a small excess over a whole number adds no pip.
  // 1.99995 also rounds to two.
  const AirJumpPips almostTwo = airJumpPips(2.03f);
  EXPECT_EQ(almostTwo.count, 2);
  EXPECT_FLOAT_EQ(airJumpPipFill(almostTwo, 1), 1.0f);
  EXPECT_EQ(airJumpPips(1.99995f).count, 2);
  EXPECT_EQ(airJumpPips(0.0f).count, 0);
}

TEST(HudText, StatusEntriesCountDownFadeAndLeaveInOrder) {
  std::vector<StatusEntry> list;
  pushStatus(list, "first", 2.0f);
  pushStatus(list, "second", 0.5f);
  pushStatus(list, "third", 3.0f);
  // "second" runs out after 0.5 s and is removed, and the survivors keep their push order.
  updateStatusList(list, 0.5f);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].text, "first");
  EXPECT_EQ(list[1].text, "third");
  updateStatusList(list, 1.0f);
  EXPECT_FLOAT_EQ(list[0].seconds, 0.5f);
  // Half a second left: about half opacity; the box keeps 200/255 of it.
  EXPECT_EQ(statusTextAlpha(0.5f), 127u);
  // Text alpha is 255 × 0.5 = 127.5, truncated to 127. The box is 127 × 200 / 255 = 99.6,
  // truncated to 99.
  EXPECT_EQ(statusBoxAlpha(0.5f), 99u);
  EXPECT_EQ(statusTextAlpha(3.0f), 255u);
  EXPECT_EQ(statusBoxAlpha(3.0f), 200u);
}

}  // namespace
}  // namespace ve
