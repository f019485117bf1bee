// The hub's layout sums: the tab bar's button width and the strip between the roster and the sheet.
#include "ui/hub/hub_layout.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace ve {
namespace {

// The five tabs and their four gaps fill the row and never run past it; the gaps are Dear
// ImGui's item spacing, which does not grow with the UI scale (at 1280x720 the Shop tab ran
// 6.4 px past the panel's content edge).
TEST(HubLayout, TheTabsFillTheRowAndNeverPassIt) {
  struct Case {
    float available, spacing;
  } cases[] = {{455.2f, 8.0f}, {572.0f, 8.0f}, {488.1f, 8.0f}, {700.0f, 12.0f}, {20.0f, 8.0f}};
  for (const Case& c : cases) {
    const float width = hubTabWidth(c.available, c.spacing);
    EXPECT_GE(width, 1.0f) << c.available;
    if (c.available >= 5.0f + 4.0f * c.spacing) {
      EXPECT_LE(5.0f * width + 4.0f * c.spacing, c.available + 0.01f) << c.available;
      EXPECT_GE(5.0f * width + 4.0f * c.spacing, c.available - 0.01f) << c.available;
    }
  }
}

// The start button, the character's title and statistics and the toast stand between the roster
// (20 to 320 u from the left) and the sheet (600 u wide, 20 u from the right), clear of both.
TEST(HubLayout, TheMiddleLiesBetweenTheRosterAndTheSheet) {
  struct Case {
    float x, width, height;
  } cases[] = {{0, 1024, 768}, {0, 1280, 720}, {0, 1600, 900}, {0, 1920, 1080}, {100, 1280, 720}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    const float s = c.height / 900.0f;
    const HubMiddle middle = hubMiddle(c.x, c.width, s);
    const float rosterRight = c.x + 320.0f * s;
    const float sheetLeft = c.x + c.width - 620.0f * s;
    EXPECT_GE(middle.centreX - middle.width / 2.0f, rosterRight + 4.0f * s);
    EXPECT_LE(middle.centreX + middle.width / 2.0f, sheetLeft - 4.0f * s);
    EXPECT_GT(middle.width, (sheetLeft - rosterRight) * 0.85f) << "most of the gap is used";
  }
}

// A window about as tall as wide or taller has no room between the panels: the strip was clamped
// to 1 px and the start button's width went negative. The strip keeps a least width (centred where
// the gap is, within the window) and the button a sane one, at every window size down to 64 px.
TEST(HubLayout, TheMiddleAndItsButtonKeepASaneWidthInAnyWindow) {
  struct Case {
    float width, height;
  } cases[] = {{1280, 720}, {1600, 900}, {1024, 768}, {900, 900}, {1024, 1024},
               {800, 1200}, {64, 64},    {64, 1200},  {1200, 64}};
  const float padding = 8.0f;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const float s = c.height / 900.0f;
    const HubMiddle middle = hubMiddle(0.0f, c.width, s);
    EXPECT_GE(middle.width, std::min(240.0f * s, c.width));
    EXPECT_GE(middle.centreX - middle.width / 2.0f, -0.01f) << "within the window";
    EXPECT_LE(middle.centreX + middle.width / 2.0f, c.width + 0.01f) << "within the window";
    const float button = hubStartButtonWidth(middle.width, padding, s);
    EXPECT_GE(button, 120.0f * s);
    EXPECT_LE(button, 300.0f * s);
    if (middle.width >= 120.0f * s + 2.0f * padding) {
      EXPECT_LE(button, middle.width - 2.0f * padding + 0.01f) << "inside the strip";
    }
  }
  // Where the gap is wide enough, the button is as wide as the strip allows, up to 300 s.
  EXPECT_FLOAT_EQ(hubStartButtonWidth(1000.0f, padding, 1.0f), 300.0f);
  EXPECT_FLOAT_EQ(hubStartButtonWidth(250.0f, padding, 1.0f), 234.0f);
}

}  // namespace
}  // namespace ve
