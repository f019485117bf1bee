// One opponent row as the hub's Pit tab and the stands lay it out: every text kept to its room.
#include "ui/pit/board_row.hpp"

#include <gtest/gtest.h>

#include <climits>

#include "tests/support/imgui_harness.hpp"

namespace ve {
namespace {

// True only when the text is at least as long as the tail and its last tail.size() bytes equal the
// tail, so an empty tail always matches.
bool endsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(BoardRow, EveryTextStaysLeftOfTheLevelAndTheButton) {
  test::ImGuiHarness harness;
  UiContext ui;
  std::string name = "Gorm";
  // The name is "Gorm" plus 40 runs of W and a two-byte sequence (124 bytes). A cut inside a pair
  // would leave half a sequence, which the checks at the end of the loop reject.
  for (int i = 0; i < 40; ++i) name += "W\xC3\xA9";
  const BoardRowTexts texts{.name = name, .record = std::string(200, 'H'), .build = std::string(300, 'b')};
  const struct {
    const char* board;
    BoardRowLayout layout;
  } cases[] = {{"sheet", sheetBoardRow(600.0f, 1.0f)},
               {"narrow sheet", sheetBoardRow(300.0f, 1.5f)},
               {"stands", standsBoardRow(540.0f, 1.0f)},
               {"large stands", standsBoardRow(810.0f, 1.5f)}};
  harness.frame([&] {
    for (const auto& c : cases) {
      const BoardRowLayout& layout = c.layout;
      const float u = layout.scale;
      // Level 7 gives the short text, and INT_MAX the longest any level can give. Both must fit
      // the level's room and stay left of the button.
      for (const int32_t level : {7, INT_MAX}) {
        const FittedBoardRow row = fitBoardRow(ui, layout, texts, level);
        // Measured the way the row draws it: default font, at the layout's level size times its
        // scale.
        const float levelWidth = measureText(nullptr, layout.levelSize * u, row.level.c_str()).x;
        EXPECT_LE(levelWidth, layout.levelRoom * u) << c.board << " " << row.level;
        EXPECT_LE(row.levelX + levelWidth, layout.buttonX()) << c.board << " the level runs under the button";
        // The name and record must end 16 scaled units short of where the level starts. The build
        // is checked only against the button, not the level.
        EXPECT_LE(measureText(nullptr, 16.0f * u, row.name.c_str()).x, row.levelX - 16.0f * u) << c.board;
        EXPECT_LE(measureText(nullptr, 14.0f * u, row.record.c_str()).x, row.levelX - 16.0f * u) << c.board;
        EXPECT_LE(measureText(nullptr, 14.0f * u, row.build.c_str()).x, layout.buttonX() - 16.0f * u)
            << c.board;
        // rfind at position 0 is a prefix test: truncation keeps the start of the name.
        EXPECT_EQ(row.name.rfind("GormW\xC3\xA9", 0), 0u) << c.board << " " << row.name;
        EXPECT_TRUE(endsWith(row.name, "\xC3\xA9...") || endsWith(row.name, "W..."))
            << c.board << " " << row.name;
      }
      EXPECT_EQ(fitBoardRow(ui, layout, texts, 7).level, "Lv 7") << c.board;
    }
  });
  // The sheet's button keeps the row's right end, never coming left of 420 s.
  EXPECT_FLOAT_EQ(sheetBoardRow(600.0f, 1.0f).buttonX(), 472.0f);
  // 300 wide at scale 1.5 would put the button left of 420 × 1.5 = 630, so it is held at 630.
  EXPECT_FLOAT_EQ(sheetBoardRow(300.0f, 1.5f).buttonX(), 630.0f);
  EXPECT_FLOAT_EQ(standsBoardRow(540.0f, 1.0f).buttonX(), 410.0f);
}

}  // namespace
}  // namespace ve
