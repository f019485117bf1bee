/*
 * Turns the layout constants from hub_layout.hpp into pixels, scaled by s, for the drawing code.
 * At s 1 in a 1600-wide window from x 0, the middle strip runs from 328 to 972: 644 wide, centred
 * on 650.
 */
#include "ui/hub/hub_layout.hpp"

#include <algorithm>

namespace ve {

float hubTabWidth(float available, float spacing) {
  // With 500 pixels and spacing 8, each tab is (500 − 32) / 5 = 93.6 wide.
  return std::max((available - 4.0f * spacing) / 5.0f, 1.0f);
}

HubMiddle hubMiddle(float viewportX, float viewportWidth, float s) {
  constexpr float kClearance = 8.0f;
  const float left = viewportX + (kRosterLeft + kRosterWidth + kClearance) * s;
  const float right = viewportX + viewportWidth - (kSheetRightGap + kSheetWidth + kClearance) * s;
  const float width = std::min(std::max(right - left, kHubMiddleLeastWidth * s), viewportWidth);
  // Clamped so the whole strip stays inside the window even when it is wider than the gap.
  const float centreX =
      std::clamp((left + right) / 2.0f, viewportX + width / 2.0f, viewportX + viewportWidth - width / 2.0f);
  return {.centreX = centreX, .width = std::max(width, 1.0f)};
}

float hubStartButtonWidth(float middleWidth, float padding, float s) {
  return std::clamp(middleWidth - 2.0f * padding, 120.0f * s, 300.0f * s);
}

}  // namespace ve
