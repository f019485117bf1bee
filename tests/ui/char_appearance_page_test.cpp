/*
 * Tests the appearance page's helpers on in-memory tables and a fresh CharGenState each time.
 * Stepping a row wraps through a list, with headgear's -1 ("none") as an extra stop, and clamps
 * skin shade. A gender index with no entry changes nothing. Each sheet and row maps to the colour,
 * shade and part it edits. The fixture also covers sheet switching, lookup of a gender by name and
 * rounding of a rectangle to whole framebuffer pixels. A fixture draws the creation screen and
 * checks that its preview areas round the same way.
 */
#include "ui/characters/char_appearance_page.hpp"

#include <gtest/gtest.h>

#include <cstdint>

#include "tests/ui/char_gen_fixture.hpp"
#include "tests/ui/char_screen_fixture.hpp"
#include "ui/characters/char_creation_screen.hpp"

namespace ve {
namespace {

using test::CharGenTables;

TEST(CharAppearancePage, ArrowsCycleThroughTheOptions) {
  CharGenTables tables(1);  // 7 hair styles, 3 eye strips, 2 noses, 6 mouths, 3 shirts, 2 pants, 5 footwear
  struct Case {
    const char* what;
    bool face;
    int32_t row;
    // A pointer to member lets one loop set and read a different Appearance field in each case.
    int32_t Appearance::*field;
    int32_t start;
    int32_t step;
    int32_t expected;
  };
  // Wrapping uses the list sizes from the tables. With 7 hair styles, 6 + 1 gives 0 and 0 - 1
  // gives 6. Headgear has 2 entries plus none, so it cycles -1, 0, 1.
  const Case cases[] = {
      {"right on the last hair style gives the first", true, 0, &Appearance::hair, 6, 1, 0},
      {"left on the first hair style gives the last", true, 0, &Appearance::hair, 0, -1, 6},
      {"eyes", true, 1, &Appearance::eyes, 1, 1, 2},
      {"nose wraps", true, 2, &Appearance::nose, 1, 1, 0},
      {"mouth left", true, 3, &Appearance::mouth, 0, -1, 5},
      {"right from the last headgear is none", false, 0, &Appearance::headgear, 1, 1, -1},
      {"right from none is the first", false, 0, &Appearance::headgear, -1, 1, 0},
      {"left from the first headgear is none", false, 0, &Appearance::headgear, 0, -1, -1},
      {"left from none is the last", false, 0, &Appearance::headgear, -1, -1, 1},
      {"shirt", false, 1, &Appearance::shirt, 2, 1, 0},
      {"pants left", false, 2, &Appearance::pants, 0, -1, 1},
      {"footwear", false, 3, &Appearance::footwear, 3, 1, 4},
  };
  for (const Case& c : cases) {
    CharGenState state;
    state.faceSheet = c.face;
    // Starting on row 2 lets the check below show that stepping also selects the stepped row.
    state.appearanceRow = 2;
    state.appearance.*c.field = c.start;
    stepAppearanceRow(state, tables.data, c.row, c.step);
    EXPECT_EQ(state.appearance.*c.field, c.expected) << c.what;
    EXPECT_EQ(state.appearanceRow, c.row) << c.what;
  }
}

TEST(CharAppearancePage, SkinShadeStepsStopAtTheEnds) {
  CharGenTables tables(1);
  CharGenState state;
  // Steps are 0.1 and clamp to [0, 1]. 0.95 + 0.1 stops at 1.0 and stays there, 0.05 - 0.1 stops
  // at 0.0, and 0.5 - 0.1 gives 0.4.
  state.appearance.skinShade = 0.95f;
  stepAppearanceRow(state, tables.data, 4, 1);
  EXPECT_FLOAT_EQ(state.appearance.skinShade, 1.0f);
  stepAppearanceRow(state, tables.data, 4, 1);
  EXPECT_FLOAT_EQ(state.appearance.skinShade, 1.0f);
  state.appearance.skinShade = 0.05f;
  stepAppearanceRow(state, tables.data, 4, -1);
  EXPECT_FLOAT_EQ(state.appearance.skinShade, 0.0f);
  state.appearance.skinShade = 0.5f;
  stepAppearanceRow(state, tables.data, 4, -1);
  EXPECT_FLOAT_EQ(state.appearance.skinShade, 0.4f);
}

TEST(CharAppearancePage, NothingChangesWithoutASex) {
  CharGenTables tables(1);
  CharGenState state;
  // The one heritage has two genders, so index 5 has no entry. The hair stays 0, and the row stays
  // 1 instead of becoming the stepped row 0.
  state.genderIndex = 5;
  stepAppearanceRow(state, tables.data, 0, 1);
  EXPECT_EQ(state.appearance.hair, 0);
  EXPECT_EQ(state.appearanceRow, 1);
  // With no such gender the edit has no colour or shade to point at and a colour count of 0.
  const AppearanceRowEdit edit = appearanceRowEdit(state, state.sexCG(tables.data));
  EXPECT_EQ(edit.colour, nullptr);
  EXPECT_EQ(edit.shade, nullptr);
  EXPECT_EQ(edit.colourCount, 0);
}

TEST(CharAppearancePage, RowEdits) {
  CharGenTables tables(1);
  // Twelve clothing colours, against the fixture's usual nine, show that the clothes rows count
  // clothingColors. The face rows count hair colours (5) and eye colours (4).
  tables.heritages[0].genders[0].clothingColors.resize(12);
  CharGenState state;
  const SexCG* sex = state.sexCG(tables.data);
  Appearance& a = state.appearance;
  struct Case {
    bool face;
    int32_t row;
    int32_t* colour;
    int32_t count;
    float* shade;
    int32_t part;
  };
  // Part is -1 on rows that edit no part. Clothes row 4 edits the same fields as row 3.
  const Case cases[] = {
      {true, 0, &a.hairColor, 5, &a.hairShade, 0},
      {true, 1, &a.eyeColor, 4, nullptr, 1},  // swatches, no slider
      {true, 2, nullptr, 0, nullptr, -1},     // neither
      {true, 3, nullptr, 0, nullptr, -1},
      {true, 4, nullptr, 0, &a.skinShade, -1},
      {false, 0, &a.headgearColor, 12, &a.headgearShade, 2},
      {false, 1, &a.shirtColor, 12, &a.shirtShade, 3},
      {false, 2, &a.pantsColor, 12, &a.pantsShade, 4},
      {false, 3, &a.footwearColor, 12, &a.footwearShade, 5},
      {false, 4, &a.footwearColor, 12, &a.footwearShade, 5},  // limited to the last clothes row
  };
  for (const Case& c : cases) {
    state.faceSheet = c.face;
    state.appearanceRow = c.row;
    const AppearanceRowEdit edit = appearanceRowEdit(state, sex);
    EXPECT_EQ(edit.colour, c.colour) << c.face << c.row;
    EXPECT_EQ(edit.colourCount, c.count) << c.face << c.row;
    EXPECT_EQ(edit.shade, c.shade) << c.face << c.row;
    EXPECT_EQ(edit.part, c.part) << c.face << c.row;
  }
}

TEST(CharAppearancePage, SheetsAndGenders) {
  CharGenState state;
  // Moving from the face sheet to the clothes sheet selects row 1. Staying on the clothes sheet
  // keeps the row, and going back to the face sheet selects row 0.
  showFaceSheet(state, false);
  EXPECT_FALSE(state.faceSheet);
  EXPECT_EQ(state.appearanceRow, 1) << "the shirt row";
  state.appearanceRow = 3;
  showFaceSheet(state, false);
  EXPECT_EQ(state.appearanceRow, 3) << "already on the clothes sheet";
  showFaceSheet(state, true);
  EXPECT_EQ(state.appearanceRow, 0) << "the hair row";

  // genderNamed matches names exactly and case-sensitively. It returns the last matching index, or
  // -1 when none matches.
  Heritage heritage = test::makeHeritage("H", 3);  // Male, Female, Other
  EXPECT_EQ(genderNamed(heritage, "Female"), 1);
  EXPECT_EQ(genderNamed(heritage, "Male"), 0);
  heritage.genders[2].name = "Male";
  EXPECT_EQ(genderNamed(heritage, "Male"), 2) << "the last such";
  heritage.genders[1].name = "female";
  EXPECT_EQ(genderNamed(heritage, "Female"), -1);
}

// A rectangle covers the framebuffer pixels whose centres it holds once scaled, its left and top
// edges included: at 1.5 pixels a unit the appearance preview's area (136.8 to 616.8) covers rows
// 205 to 924, where scaling a truncated corner and size apart ended at row 923.
TEST(CharAppearancePage, CoveredPixelsAreThoseWhoseCentresTheRectangleHolds) {
  // Each edge maps to the first pixel whose centre is at or past it. For example 10.5 gives 10,
  // 20.49 gives 20 and 30.51 gives 31. A span of 5.2 to 5.4 holds no centre, so it gives the empty
  // range 5 to 5. Values beyond int32 come back clamped to INT32_MIN and INT32_MAX.
  const struct {
    std::array<float, 4> rect;
    float scale;
    std::array<int32_t, 4> pixels;
  } cases[] = {{{688.0f, 136.8f, 1072.0f, 616.8f}, 1.0f, {688, 137, 1072, 617}},
               {{688.0f, 136.8f, 1072.0f, 616.8f}, 1.5f, {1032, 205, 1608, 925}},
               {{688.0f, 136.8f, 1072.0f, 616.8f}, 2.0f, {1376, 274, 2144, 1234}},
               {{860.0f, 171.0f, 1340.0f, 771.0f}, 1.0f, {860, 171, 1340, 771}},
               {{10.5f, 20.49f, 20.5f, 30.51f}, 1.0f, {10, 20, 20, 31}},
               {{-3.7f, 5.2f, 4.2f, 5.4f}, 1.0f, {-4, 5, 4, 5}},
               {{-3e9f, 0.0f, 5e9f, 1.0f}, 1.0f, {INT32_MIN, 0, INT32_MAX, 1}}};
  for (const auto& c : cases)
    EXPECT_EQ(coveredPixels(c.rect, c.scale, c.scale), c.pixels)
        << c.rect[0] << "," << c.rect[1] << " x" << c.scale;
}

// The preview is drawn over the whole pixels its area covers, at a scale that puts the area's
// edges between pixels too: no row of the area's art shows under it.
class CreationPreviewArea : public test::CharScreenFixture {
 protected:
  // Draws two frames of the creation screen on the given tab before reading the preview rectangle.
  // The rectangle read is therefore the second frame's.
  std::array<float, 4> previewAt(int32_t tab) {
    ImGui::GetIO().DisplaySize = ImVec2(1280, 720);  // layout scale 1.2, origin (160, 0)
    CharGenState state;
    state.reset(data);
    state.tab = tab;
    for (int frame = 0; frame < 2; ++frame) harness.frame([&] { drawCharacterCreation(state, data, false); });
    return state.previewRect;
  }
};

TEST_F(CreationPreviewArea, TheAppearancePreviewCoversItsAreasPixels) {
  // Layout (440, 114)-(760, 514): (688, 136.8)-(1072, 616.8) on the screen.
  const std::array<float, 4> area = previewAt(3);
  // At scale 1 the fractional top 136.8 and bottom 616.8 give rows 137 up to 617.
  EXPECT_EQ(coveredPixels(area, 1.0f, 1.0f), (std::array<int32_t, 4>{688, 137, 1072, 617}));
}

TEST_F(CreationPreviewArea, TheSummaryPreviewCoversItsAreasPixels) {
  // Layout (330, 114)-(530, 514): (556, 136.8)-(796, 616.8) on the screen.
  const std::array<float, 4> area = previewAt(5);
  EXPECT_EQ(coveredPixels(area, 1.0f, 1.0f), (std::array<int32_t, 4>{556, 137, 796, 617}));
}

}  // namespace
}  // namespace ve
