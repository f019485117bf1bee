#include "ui/hub/hub_layout.hpp"

#include <algorithm>

namespace ve {

float hubTabWidth(float available, float spacing) {
  return std::max((available - 4.0f * spacing) / 5.0f, 1.0f);
}

HubMiddle hubMiddle(float viewportX, float viewportWidth, float s) {
  constexpr float kClearance = 8.0f;
  const float left = viewportX + (kRosterLeft + kRosterWidth + kClearance) * s;
  const float right = viewportX + viewportWidth - (kSheetRightGap + kSheetWidth + kClearance) * s;
  return {.centreX = (left + right) / 2.0f, .width = std::max(right - left, 1.0f)};
}

}  // namespace ve
