#pragma once
// The hub's layout sums, without drawing: where its panels stand, the tab bar's button width and
// the strip between the roster and the sheet that holds the start button, the selected
// character's title and statistics and the toast. Sizes are pixels at a 900-line window times
// the UI scale s.

namespace ve {

// The roster on the left and the sheet on the right, both from 90 s below the top to 20 s above
// the bottom.
inline constexpr float kHubPanelTop = 90.0f;
inline constexpr float kHubPanelBottomGap = 20.0f;
inline constexpr float kRosterLeft = 20.0f;
inline constexpr float kRosterWidth = 300.0f;
inline constexpr float kSheetRightGap = 20.0f;
inline constexpr float kSheetWidth = 600.0f;

// Each of the sheet's five tab buttons in a row `available` pixels wide with `spacing` pixels
// between buttons (Dear ImGui's item spacing, which does not follow the UI scale): the row is
// filled and never passed. At least one pixel.
float hubTabWidth(float available, float spacing);

struct HubMiddle {
  float centreX = 0.0f;
  float width = 0.0f;  // what stands there is at most this wide; longer texts wrap
};

// The least width of that strip. A window about as tall as wide or taller (s follows the height)
// leaves no room between the roster and the sheet; 240 keeps the strip of a 4:3 window (244 wide)
// as it is.
inline constexpr float kHubMiddleLeastWidth = 240.0f;

// The strip between the roster and the sheet, 8 s clear of each, for a window `viewportWidth`
// wide from `viewportX`. Where that gap is narrower than kHubMiddleLeastWidth s, the strip is
// that wide, centred on the gap, over the panels' edges; it always lies within the window.
HubMiddle hubMiddle(float viewportX, float viewportWidth, float s);

// The start button's width in a middle strip `middleWidth` wide, in a window with `padding`
// pixels on each side: the strip's inside, from 120 s (room for its label) to 300 s.
float hubStartButtonWidth(float middleWidth, float padding, float s);

}  // namespace ve
