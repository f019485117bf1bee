#pragma once
// One opponent on a Pit board, the same in the hub's Pit tab and on the stands' board: the row
// in its band colour, the name and record lines, the hub's build line, the level and the
// Challenge button. The texts are cut to the room left of the level (the build line to the room
// left of the button), so a long name from another player never runs under them.
#include <cstddef>
#include <optional>
#include <string>

#include "gamedata/clone_snapshot.hpp"
#include "ui/kit/ui_context.hpp"

namespace ve {

// Where a row's parts sit, in design pixels (times `scale`) from its top-left corner.
struct BoardRowLayout {
  float width = 0.0f;  // in pixels: the room the row fills
  float scale = 1.0f;
  float height = 0.0f;   // the filled rectangle
  float advance = 0.0f;  // from this row's top to the next row's
  bool outlineInBand = false;
  float recordY = 0.0f;
  float buildY = 0.0f;
  float levelSize = 0.0f;  // of the title font
  float levelY = 0.0f;
  float levelRoom = 0.0f;  // "Lv n" is cut to this
  // The level's left edge sits `levelOffset` left of the button, or with `levelEndsAtOffset`
  // its right end does.
  float levelOffset = 0.0f;
  bool levelEndsAtOffset = false;
  // The button is `buttonFromRight` from the row's right end, but never left of `buttonMinX`.
  float buttonFromRight = 0.0f;
  float buttonMinX = 0.0f;
  float buttonY = 0.0f;
  const char* buttonId = "";

  float buttonX() const;  // in pixels from the row's left edge
};

// The hub's Pit tab at scale s: 54 s rows with a build line, rows in band outlined, the button
// at the row's right end but never left of 420 s, the level just left of the button.
BoardRowLayout sheetBoardRow(float width, float s);
// The stands' board at scale u: 46 u rows of two lines, the level 220 u and the button 130 u
// from the row's right end.
BoardRowLayout standsBoardRow(float width, float u);

struct BoardRowTexts {
  std::string name;    // with its tag
  std::string record;  // heritage, class, wins and losses
  std::optional<std::string> build;
};

// The level text and the three lines cut to their room, and where the level starts.
struct FittedBoardRow {
  std::string name;
  std::string record;
  std::string build;
  std::string level;
  float levelX = 0.0f;
};
FittedBoardRow fitBoardRow(const UiContext& ui, const BoardRowLayout& layout, const BoardRowTexts& texts,
                           int32_t level);

// Draws the row at the cursor under the ImGui id `index` and moves the cursor to the next row;
// true when its Challenge button was clicked.
bool drawBoardRow(UiContext& ui, const BoardRowLayout& layout, size_t index, const CloneSnapshot& clone,
                  bool inBand, const BoardRowTexts& texts);

}  // namespace ve
