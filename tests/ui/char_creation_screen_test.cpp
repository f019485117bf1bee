/*
 * Tests the creation screen's tab stepping, page mapping, help ids and texts, and name check as
 * plain functions. A fixture then draws drawCharacterCreation through the ImGui harness. It clicks
 * at layout points mapped to the screen by at(), collects each frame's return code and inspects
 * the state the clicks change. Tab 4 has no page of its own: stepping and clicking go around it,
 * and setting it from outside shows the summary (5). Other tests cover value boxes centred in one
 * font at two window sizes, appearance arrows and swatches, Finish refusing an empty name or a
 * busy screen, and Exit on every page even without heritages.
 */
#include "ui/characters/char_creation_screen.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "tests/ui/char_screen_fixture.hpp"
#include "ui/characters/char_profession_page.hpp"

#include <cstring>

namespace ve {
namespace {

TEST(CharCreationScreen, PrevAndNextSkipTabFour) {
  // From 3 Next goes to 5, skipping 4. Tabs below range go to 0, tabs above go to 5, and 5 stays
  // 5.
  const std::pair<int32_t, int32_t> next[] = {{0, 1}, {1, 2}, {2, 3}, {3, 5}, {4, 5}, {5, 5}, {-3, 0}, {9, 5}};
  for (const auto& [from, to] : next) EXPECT_EQ(nextCreationTab(from), to) << from;
  // Back from 5 or from 4 gives 3, 0 stays 0, and an out-of-range 9 gives 5.
  const std::pair<int32_t, int32_t> prev[] = {{5, 3}, {4, 3}, {3, 2}, {1, 0}, {0, 0}, {9, 5}};
  for (const auto& [from, to] : prev) EXPECT_EQ(previousCreationTab(from), to) << from;
  // No tab in range steps onto tab 4 in either direction.
  for (int32_t tab = 0; tab < kCreationTabCount; ++tab) {
    EXPECT_NE(nextCreationTab(tab), kCreationTabWithoutPage);
    EXPECT_NE(previousCreationTab(tab), kCreationTabWithoutPage);
  }
}

TEST(CharCreationScreen, TabFourShowsTheSummary) {
  // Tab 4 and any tab above 5 show page 5; negative tabs show page 0.
  EXPECT_EQ(creationPageOf(4), 5);
  EXPECT_EQ(creationPageOf(3), 3);
  EXPECT_EQ(creationPageOf(0), 0);
  EXPECT_EQ(creationPageOf(12), 5);
  EXPECT_EQ(creationPageOf(-2), 0);
}

TEST(CharCreationScreen, HelpIdsAndTexts) {
  const uint32_t ids[] = {0x080E6375, 0x0236C7EF, 0x01706653, 0x029124C3, 0x0EC3FDAE, 0x03C0369F};
  // One help id per tab; out-of-range tabs take the first or the last id.
  for (int32_t tab = 0; tab < 6; ++tab) EXPECT_EQ(creationHelpId(tab), ids[tab]);
  EXPECT_EQ(creationHelpId(-1), ids[0]);
  EXPECT_EQ(creationHelpId(8), ids[5]);
  EXPECT_EQ(creationHelpText(""), "No help is available for this screen.");
  // Scanning left to right, a backslash then n becomes a newline, and any other backslash is kept.
  // So "\\\\n" gives a backslash then a newline, "\\t" stays, and a trailing backslash stays.
  EXPECT_EQ(creationHelpText("One\\nTwo\\\\n\\t"), "One\nTwo\\\n\\t");
  EXPECT_EQ(creationHelpText("end\\"), "end\\");
}

TEST(CharCreationScreen, FinishChecksTheName) {
  CharGenState state;
  EXPECT_FALSE(acceptCharacterName(state));
  EXPECT_EQ(state.message, "You must enter a name for this character!");
  // Two spaces in a row make the name refused, with a different message than the empty one.
  std::strcpy(state.name, "Ayla  Stone");
  EXPECT_FALSE(acceptCharacterName(state));
  EXPECT_EQ(state.message, "Sorry, but that name is not permitted. Please choose another.");
  std::strcpy(state.name, "Ayla Stone");
  EXPECT_TRUE(acceptCharacterName(state));
  EXPECT_EQ(state.message, "");
  // 32 letters fill the buffer and pass.
  std::memset(state.name, 'k', 32);
  state.name[32] = '\0';
  EXPECT_TRUE(acceptCharacterName(state));
}


// The creation layout on screen: pages start at layout (20, 90); tabs along the top, Exit,
// Help, Random, Back and Next (or Finish) along the bottom.
class CharCreationDrawTest : public test::CharScreenFixture {
 protected:
  void SetUp() override {
    test::CharScreenFixture::SetUp();
    state.reset(data);
  }
  // Each drawn frame appends its return code, so returned() can see a code from any frame of a
  // click.
  void draw() { results.push_back(drawCharacterCreation(state, data, busy)); }
  void frame() { harness.frame([&] { draw(); }); }
  void click(ImVec2 layoutPoint) {
    // Cleared first, so returned() reports only on this click's frames.
    results.clear();
    harness.click(at(layoutPoint.x, layoutPoint.y), [&] { draw(); });
  }
  bool returned(int32_t code) const { return std::find(results.begin(), results.end(), code) != results.end(); }
  // Tab i's centre in layout units: tab 4, for example, is at x 85 + 126 × 4 = 589.
  static ImVec2 tab(int i) { return {85.0f + 126.0f * static_cast<float>(i), 63.0f}; }
  // The texts of a settled frame (a text at a new size reads back from its second frame).
  std::string text() {
    frame();
    return drawnText();
  }

  CharGenState state;
  bool busy = false;
  std::vector<int32_t> results;
  const ImVec2 kExit{75, 562}, kHelp{195, 562}, kRandom{315, 562}, kBack{595, 562}, kNext{725, 562};
  // Finish takes Next's place on the last page.
  const ImVec2 kFinish{725, 562};
};

TEST_F(CharCreationDrawTest, NextAndBackStepOverTabFour) {
  frame();
  const int32_t forward[] = {1, 2, 3, 5, 5};
  for (int32_t expected : forward) {
    click(kNext);
    // The last Next on page 5 hits Finish with an empty name, so the tab stays 5.
    EXPECT_EQ(state.tab, expected);
  }
  const int32_t back[] = {3, 2, 1, 0};
  for (int32_t expected : back) {
    click(kBack);
    EXPECT_EQ(state.tab, expected);
  }
  click(kBack);  // hidden on the first page
  EXPECT_EQ(state.tab, 0);
  // A click on tab 4's place leaves the screen on tab 0.
  click(tab(4));
  EXPECT_EQ(state.tab, 0) << "tab 4 is never enabled";
  click(tab(2));
  EXPECT_EQ(state.tab, 2);
}

TEST_F(CharCreationDrawTest, TabFourFromOutsideShowsTheSummary) {
  // One frame turns tab 4 into the summary tab 5, whose preview starts at layout (330, 114).
  state.tab = 4;
  frame();
  EXPECT_EQ(state.tab, 5);
  EXPECT_GT(state.previewRect[2], state.previewRect[0]) << "the summary's preview area";
  const ImVec2 min = at(330, 114);
  EXPECT_FLOAT_EQ(state.previewRect[0], min.x);
  EXPECT_FLOAT_EQ(state.previewRect[1], min.y);
}

TEST_F(CharCreationDrawTest, HeritageButtonsChooseTheHeritage) {
  frame();
  // Heritage buttons sit 50 layout units apart from y 140, so index 2 is at y 240.
  click({150, 140 + 50 * 2});
  EXPECT_EQ(state.heritageIndex, 2);
  EXPECT_EQ(state.templateIndex, 0) << "the template named like the setting";
  frame();
  EXPECT_EQ(state.screen.visualStates[uiKey(0x10000302, 0x100003C0)], 0x10000017u);
  EXPECT_EQ(state.screen.visualStates[uiKey(0x10000300, 0x100003C0)], 0x10000016u);
  EXPECT_NE(text().find("Specialized:"), std::string::npos);
}

TEST_F(CharCreationDrawTest, ProfessionRowsPickTemplatesAndShowTheValues) {
  state.tab = 1;
  frame();
  const HeritageTemplate& chosen = heritages[0].templates[0];
  // The four attribute boxes show the chosen template's numbers through text overrides.
  EXPECT_EQ(state.screen.textOverrides[uiKey(0x100003E6, 0x100002EF)], std::to_string(chosen.strength));
  EXPECT_EQ(state.screen.textOverrides[uiKey(0x100003E7, 0x100002EF)], std::to_string(chosen.endurance));
  EXPECT_EQ(state.screen.textOverrides[uiKey(0x100003E8, 0x100002EF)], std::to_string(chosen.coordination));
  EXPECT_EQ(state.screen.textOverrides[uiKey(0x100003E9, 0x100002EF)], std::to_string(chosen.quickness));
  // Clicks the first profession row, 44 units apart from y 132, whose template exists and is not
  // already chosen. Only that one row is tested.
  for (size_t row = 0; row < kProfessions.size(); ++row) {
    const int32_t match = lastTemplateNamed(heritages[0], kProfessions[row].templateName);
    if (match < 0 || match == state.templateIndex) continue;
    click({150, 132 + 44 * static_cast<float>(row)});
    EXPECT_EQ(state.templateIndex, match) << kProfessions[row].label;
    break;
  }
}

// The figures of the value boxes, in a 720- and a 900-line window: health, stamina, mana and the
// credit counter of the profession page, and the skills page's credit counter, each in one font,
// centred in the frame its box draws (the box's own image, or a child's).
TEST_F(CharCreationDrawTest, ValuesSitCentredInTheirFramesInOneFont) {
  const UiElement* layout = catalog->layout(kCreationLayoutId);
  ASSERT_NE(layout, nullptr);
  for (const ImVec2 display : {ImVec2(1280, 720), ImVec2(1600, 900)}) {
    ImGui::GetIO().DisplaySize = display;
    std::vector<float> heights;
    for (const int32_t tab : {1, 2}) {
      state.tab = tab;
      // Two frames, so the figures are read from a frame after the one that changed the tab or
      // size.
      frame();
      frame();
      const float s = state.screen.scale;
      const std::vector<test::DrawnQuad> quads = test::quadsOf(harness.lists());
      for (const uint32_t id : tab == 1
                                   ? std::vector<uint32_t>{0x100003E3, 0x100003E4, 0x100003E5, 0x100003E2}
                                   : std::vector<uint32_t>{0x100003F9}) {
        SCOPED_TRACE(std::to_string(display.y) + " lines, page " + std::to_string(tab) + ", box " + hex8(id));
        const UiElement* box = layout->find(id);
        ASSERT_NE(box, nullptr);
        std::optional<UiRect> frame = state.screen.findRect(uiKey(0, id));
        ASSERT_TRUE(frame);
        // Where the figure is drawn: inside its box on the profession page, right of the label on
        // the skills page.
        const UiRect place = tab == 1 ? *frame : UiRect{frame->x1, frame->y0, frame->x1 + 60 * s, frame->y1};
        // A box without its own image takes its frame from its last child that has one.
        if (box->media.empty()) {
          frame.reset();
          for (const UiElement& child : box->children)
            if (!child.media.empty()) frame = state.screen.findRect(uiKey(id, child.id));
        }
        ASSERT_TRUE(frame) << "the figure is framed";
        std::vector<test::DrawnQuad> figure;
        // Keeps glyph quads whose centre lies strictly inside the figure's place.
        for (const test::DrawnQuad& q : quads) {
          const ImVec2 mid((q.min.x + q.max.x) / 2, (q.min.y + q.max.y) / 2);
          if (q.fontAtlas && mid.x > place.x0 && mid.x < place.x1 && mid.y > place.y0 && mid.y < place.y1)
            figure.push_back(q);
        }
        const std::optional<ImVec4> ink = test::inkBox(figure);
        ASSERT_TRUE(ink);
        // The ink box holds the minimum x and y in x and y, and the maximum x and y in z and w.
        heights.push_back(ink->w - ink->y);
        // Each figure needs at least 3 scaled units of margin on every side. The margins above and
        // below differ by at most 2.
        const float above = ink->y - frame->y0, below = frame->y1 - ink->w;
        EXPECT_GE(above, 3 * s);
        EXPECT_GE(below, 3 * s);
        EXPECT_NEAR(above, below, 2.0f) << "centred";
        EXPECT_GE(ink->x - frame->x0, 3 * s);
        EXPECT_GE(frame->x1 - ink->z, 3 * s);
      }
    }
    // Four boxes on the profession page plus one on the skills page make five heights per window
    // size.
    ASSERT_EQ(heights.size(), 5u);
    for (const float height : heights) EXPECT_NEAR(height, heights[0], 1.0f) << "one font at " << display.y;
  }
}

TEST_F(CharCreationDrawTest, AppearanceArrowsSheetsAndSwatches) {
  state.tab = 3;
  frame();
  const ImVec2 previewMin = at(440, 114);
  EXPECT_FLOAT_EQ(state.previewRect[0], previewMin.x);
  EXPECT_FLOAT_EQ(state.previewRect[1], previewMin.y);

  const size_t hairStyles = heritages[0].genders[0].hairStyles.size();
  click({305, 227});  // face row 0, right arrow
  // Taking 1 modulo the list size keeps the expected value right even for a single-style list.
  EXPECT_EQ(state.appearance.hair, 1 % static_cast<int32_t>(hairStyles));
  EXPECT_EQ(state.appearanceRow, 0);
  // Swatches sit 34 layout units apart from x 56 on the row at y 496.
  click({56 + 34 * 2, 496});  // swatch 2 of the hair colours
  EXPECT_EQ(state.appearance.hairColor, 2);

  click({215, 173});  // the clothes sheet
  EXPECT_FALSE(state.faceSheet);
  EXPECT_EQ(state.appearanceRow, 1);
  click({205, 227});  // clothes row 0, left arrow: headgear from none to the last
  // Left from none (-1) wraps headgear to the last entry.
  EXPECT_EQ(state.appearance.headgear, static_cast<int32_t>(heritages[0].genders[0].headgear.size()) - 1);
  click({95, 173});
  EXPECT_TRUE(state.faceSheet);
  EXPECT_EQ(state.appearanceRow, 0);

  click({95, 131});  // the Female button
  EXPECT_EQ(heritages[0].genders[static_cast<size_t>(state.genderIndex)].name, "Female");
  click({215, 131});  // and back to Male
  EXPECT_EQ(heritages[0].genders[static_cast<size_t>(state.genderIndex)].name, "Male");
}

TEST_F(CharCreationDrawTest, FinishChecksTheNameAndTypingClearsTheMessage) {
  state.tab = 5;
  frame();
  click(kFinish);
  EXPECT_FALSE(returned(kCreationFinish));
  EXPECT_EQ(state.message, "You must enter a name for this character!");
  frame();
  // The message is searched for without its spaces.
  EXPECT_NE(text().find("Youmustenteraname"), std::string::npos);

  // Clicking the field focuses it. The typed text is read after two frames, and typing also clears
  // the message.
  click({180, 131});  // the name field
  harness.typeText("Ayla");
  frame();
  frame();
  EXPECT_EQ(state.nameText(), "Ayla");
  EXPECT_EQ(state.message, "") << "typing clears the message";
  click(kFinish);
  EXPECT_TRUE(returned(kCreationFinish));

  // While busy, Finish returns nothing and the page shows the server message.
  busy = true;
  frame();
  click(kFinish);
  EXPECT_FALSE(returned(kCreationFinish));
  EXPECT_NE(text().find("Contactingtheserver..."), std::string::npos);
}

TEST_F(CharCreationDrawTest, WithoutHeritagesEveryPageKeepsItsWayOut) {
  // With no heritages, every page that has one (4 is skipped) still returns kCreationExit from
  // Exit, and Back still works.
  heritages.clear();
  state.reset(data);
  for (const int32_t page : {0, 1, 2, 3, 5}) {
    state.tab = page;
    frame();
    click(kExit);
    EXPECT_TRUE(returned(kCreationExit)) << "page " << page;
  }
  state.tab = 1;
  frame();
  click(kBack);
  EXPECT_EQ(state.tab, 0);
}

TEST_F(CharCreationDrawTest, RandomKeepsThePageAndExitReturns) {
  state.tab = 2;
  frame();
  // Random changes the generator state but keeps the tab. Help toggles the help panel.
  const uint32_t before = state.rngState;
  click(kRandom);
  EXPECT_NE(state.rngState, before);
  EXPECT_EQ(state.tab, 2);
  click(kHelp);
  EXPECT_TRUE(state.helpOpen);
  frame();
  EXPECT_NE(text().find("Help"), std::string::npos);
  click(kHelp);
  EXPECT_FALSE(state.helpOpen);
  click(kExit);
  EXPECT_TRUE(returned(kCreationExit));
}

}  // namespace
}  // namespace ve
