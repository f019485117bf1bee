#include "ui/characters/char_select_screen.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "tests/support/archive_writer.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/ui/char_screen_fixture.hpp"

namespace ve {
namespace {

std::vector<CharacterRecord> roster(std::initializer_list<std::pair<int64_t, const char*>> entries) {
  std::vector<CharacterRecord> out;
  for (const auto& [id, name] : entries) {
    out.emplace_back();
    out.back().id = id;
    out.back().name = name;
  }
  return out;
}

TEST(CharSelectScreen, StatusColours) {
  const std::pair<const char*, uint32_t> cases[] = {
      {"Error: no connection", 0xFF5A6EFF}, {"server error 500", 0xFF5A6EFF}, {"rror", 0xFF5A6EFF},
      {"ERROR", 0xFF77A1B1},                {"rro", 0xFF77A1B1},              {"Character deleted", 0xFF77A1B1},
      {"", 0xFF77A1B1}};
  for (const auto& [text, colour] : cases) EXPECT_EQ(selectStatusColour(text), colour) << text;
}

TEST(CharSelectScreen, DeleteConfirmationFollowsTheCharacterNotItsPlace) {
  std::vector<CharacterRecord> list = roster({{11, "Ayla"}, {12, "Bran"}, {13, "Cato"}});
  CharSelectState state;
  EXPECT_EQ(state.confirmDeleteIndex(list), -1);
  state.askDelete(list, 1);
  EXPECT_EQ(state.confirmDeleteIndex(list), 1);
  // A roster reply arrives while the question is open: Ayla is gone, the rest moved up.
  list = roster({{12, "Bran"}, {13, "Cato"}});
  EXPECT_EQ(state.confirmDeleteIndex(list), 0);
  // Bran is gone too: the question closes rather than turning to Cato.
  list = roster({{13, "Cato"}});
  EXPECT_EQ(state.confirmDeleteIndex(list), -1);

  CharSelectState stale;
  stale.askDelete(list, 4);
  EXPECT_FALSE(stale.confirmDelete.has_value()) << "no character at that index";
  stale.askDelete(list, -1);
  EXPECT_FALSE(stale.confirmDelete.has_value());
}


// The select layout on screen: the list starts at layout (210, 134), rows 24 high; the buttons
// sit along the bottom.
class CharSelectDrawTest : public test::CharScreenFixture {
 protected:
  void SetUp() override {
    test::CharScreenFixture::SetUp();
    roster = roster_of({{11, "Ayla"}, {12, "Bran"}, {13, "Cato"}});
  }
  static std::vector<CharacterRecord> roster_of(std::initializer_list<std::pair<int64_t, const char*>> entries) {
    return ::ve::roster(entries);
  }

  void draw() {
    result = drawCharacterSelect(state, data, roster, selected, account, busy, status);
    results.push_back(result);
  }
  void frame() { harness.frame([&] { draw(); }); }
  void click(ImVec2 layoutPoint) {
    results.clear();
    harness.click(at(layoutPoint.x, layoutPoint.y), [&] { draw(); });
  }
  bool returned(int32_t code) const { return std::find(results.begin(), results.end(), code) != results.end(); }
  // The status drawn at `display`, its glyphs checked to lie inside the window and the layout,
  // under the Create, Enter and Delete buttons and clear of Credits and Exit, each line centred;
  // in the lines they sit in.
  std::vector<std::vector<test::DrawnQuad>> statusRows(ImVec2 display);
  static ImVec2 row(int i) { return {400.0f, 134.0f + 24.0f * static_cast<float>(i) + 12.0f}; }

  CharSelectState state;
  std::vector<CharacterRecord> roster;
  int32_t selected = -1;
  std::string account = "Offline";
  bool busy = false;
  std::string status;
  int32_t result = 0;
  std::vector<int32_t> results;
  const ImVec2 kCreate{260, 518}, kEnter{400, 518}, kDelete{540, 518}, kCredits{80, 562}, kExit{720, 562};
  const ImVec2 kYes{305, 334}, kCancel{495, 334};
};

TEST_F(CharSelectDrawTest, EmptyRosterOnlyCreatesAndExits) {
  roster.clear();
  frame();
  EXPECT_EQ(state.screen.visualStates[uiKey(0, 0x100003A2)], kUiStateDisabled) << "Enter shows disabled";
  click(kEnter);
  EXPECT_FALSE(returned(kSelectEnter));
  click(kDelete);
  EXPECT_FALSE(state.confirmDelete.has_value());
  click(kCredits);
  EXPECT_TRUE(std::all_of(results.begin(), results.end(), [](int32_t r) { return r == 0; }));
  click(kCreate);
  EXPECT_TRUE(returned(kSelectCreate));
  click(kExit);
  EXPECT_TRUE(returned(kSelectExit));
}

TEST_F(CharSelectDrawTest, RowsSelectAndADoubleClickEnters) {
  frame();
  click(row(1));
  EXPECT_EQ(selected, 1);
  EXPECT_FALSE(returned(kSelectEnter));
  click(row(2));
  click(row(2));  // the second click of a double click
  EXPECT_EQ(selected, 2);
  EXPECT_TRUE(returned(kSelectEnter));
  click(kEnter);
  EXPECT_TRUE(returned(kSelectEnter));
}

// Each name sits in the middle of its row, selected or not, in a 720- and a 900-line window.
TEST_F(CharSelectDrawTest, NamesSitInTheMiddleOfTheirRows) {
  roster = roster_of({{11, "Bran"}, {12, "Cato"}});
  selected = 1;
  for (const ImVec2 display : {ImVec2(1280, 720), ImVec2(1600, 900)}) {
    ImGui::GetIO().DisplaySize = display;
    frame();
    frame();
    const std::optional<UiRect> area = state.screen.findRect(uiKey(0, 0x1000039D));
    ASSERT_TRUE(area);
    const float height = 24 * state.screen.scale;
    const std::vector<test::DrawnQuad> quads = test::quadsOf(harness.lists());
    for (size_t i = 0; i < roster.size(); ++i) {
      SCOPED_TRACE(roster[i].name + " at " + std::to_string(display.y) + " lines");
      const float top = area->y0 + height * static_cast<float>(i);
      std::vector<test::DrawnQuad> name;
      for (const test::DrawnQuad& q : quads) {
        const float mid = (q.min.y + q.max.y) / 2;
        if (q.fontAtlas && q.min.x >= area->x0 && q.max.x <= area->x1 && mid > top && mid < top + height)
          name.push_back(q);
      }
      const std::optional<ImVec4> ink = test::inkBox(name);
      ASSERT_TRUE(ink);
      const float above = ink->y - top, below = top + height - ink->w;
      EXPECT_GE(above, 3.0f);
      EXPECT_GE(below, 3.0f);
      EXPECT_NEAR(above, below, 2.0f);
    }
  }
}

TEST_F(CharSelectDrawTest, BusyLeavesOnlyExit) {
  selected = 0;
  busy = true;
  frame();
  for (const ImVec2 button : {kCreate, kEnter, kDelete}) {
    click(button);
    EXPECT_TRUE(std::all_of(results.begin(), results.end(), [](int32_t r) { return r == 0; }));
  }
  EXPECT_FALSE(state.confirmDelete.has_value());
  click(kExit);
  EXPECT_TRUE(returned(kSelectExit));
}

// A name too long for the question's panel is cut there, at a whole character, and the question
// mark stays.
TEST_F(CharSelectDrawTest, TheDeleteQuestionCutsALongNameInsideItsPanel) {
  std::string name = "B";
  for (int i = 0; i < 60; ++i) name += "\xC3\xA9";  // an odd prefix: a byte cut would split one
  roster[1].name = name;
  selected = 1;
  frame();
  click(kDelete);
  ASSERT_TRUE(state.confirmDelete.has_value());
  frame();
  frame();
  const std::string text = drawnText();
  // Only ASCII is read back: "Delete B", the cut name's dots and the question mark.
  EXPECT_NE(text.find("DeleteB...?"), std::string::npos) << text;
  // The question's line, inside the panel from layout x 200 to 600.
  size_t glyphs = 0;
  for (const test::DrawnQuad& q : test::quadsOf(harness.lists())) {
    if (!q.fontAtlas || q.uvMin.x == q.uvMax.x || q.min.y < at(0, 236).y || q.max.y > at(0, 270).y) continue;
    ++glyphs;
    EXPECT_GE(q.min.x, at(200, 0).x);
    EXPECT_LE(q.max.x, at(600, 0).x);
  }
  EXPECT_GT(glyphs, 10u);
}

TEST_F(CharSelectDrawTest, DeleteAsksThenConfirmsTheSameCharacter) {
  selected = 1;
  frame();
  click(kDelete);
  ASSERT_TRUE(state.confirmDelete.has_value());
  EXPECT_EQ(*state.confirmDelete, 12);
  frame();
  frame();  // texts read back from their second frame
  EXPECT_NE(drawnText().find("DeleteBran?"), std::string::npos);
  click(kCancel);
  EXPECT_FALSE(state.confirmDelete.has_value());
  EXPECT_FALSE(returned(kSelectDelete));

  click(kDelete);
  // A roster reply moves Bran to the front while the question is open.
  roster = CharSelectDrawTest::roster_of({{12, "Bran"}, {13, "Cato"}});
  selected = 1;
  frame();
  click(kYes);
  EXPECT_TRUE(returned(kSelectDelete));
  EXPECT_EQ(selected, 0) << "the index of the character asked about, not the old position";
  EXPECT_FALSE(state.confirmDelete.has_value());
}

TEST_F(CharSelectDrawTest, AccountAndStatusLines) {
  account = "play.example";
  status = "Delete failed: server error 500";
  frame();
  frame();
  const std::string text = drawnText();
  EXPECT_NE(text.find("play.example"), std::string::npos);
  EXPECT_NE(text.find("Deletefailed"), std::string::npos);
  const std::vector<test::DrawnQuad> quads = test::quadsOf(harness.lists());
  EXPECT_TRUE(std::any_of(quads.begin(), quads.end(),
                          [](const test::DrawnQuad& q) { return q.fontAtlas && q.colour == 0xFF5A6EFF; }));
}

// The status line (the welcome of a new character, a failed request) is centred under the
// layout, in a 720- and a 900-line window.
TEST_F(CharSelectDrawTest, TheStatusLineIsCentred) {
  status = "Welcome to Kyrnol, Bran.";
  for (const ImVec2 display : {ImVec2(1280, 720), ImVec2(1600, 900)}) {
    ImGui::GetIO().DisplaySize = display;
    frame();
    frame();
    const std::vector<test::DrawnQuad> line = test::textQuads(harness.lists(), status);
    ASSERT_FALSE(line.empty());
    EXPECT_NEAR((line.front().min.x + line.back().max.x) / 2, display.x / 2, 2.0f) << display.x;
  }
}

std::vector<std::vector<test::DrawnQuad>> CharSelectDrawTest::statusRows(ImVec2 display) {
  ImGui::GetIO().DisplaySize = display;
  frame();
  frame();
  const UiScreenState& screen = state.screen;
  const auto layoutX = [&](float x) { return screen.originX + x * screen.scale; };
  const auto layoutY = [&](float y) { return screen.originY + y * screen.scale; };
  const UiRect credits = screen.findRect(uiKey(0, 0x100003A3)).value_or(UiRect{});
  const UiRect exit = screen.findRect(uiKey(0, 0x100003A4)).value_or(UiRect{});
  EXPECT_GT(exit.x0, credits.x1) << "both buttons drawn";
  std::vector<std::vector<test::DrawnQuad>> rows;
  for (const test::DrawnQuad& q : test::quadsOf(harness.lists())) {
    if (!q.fontAtlas || q.uvMin.x == q.uvMax.x || q.colour != selectStatusColour(status)) continue;
    EXPECT_GE(q.min.x, std::max(0.0f, layoutX(0)));
    EXPECT_LE(q.max.x, std::min(display.x, layoutX(800)));
    EXPECT_GE(q.min.y, layoutY(536)) << "under the Create, Enter and Delete buttons";
    EXPECT_LE(q.max.y, std::min(display.y, layoutY(600)));
    EXPECT_GE(q.min.x, credits.x1) << "clear of Credits";
    EXPECT_LE(q.max.x, exit.x0) << "clear of Exit";
    // A line starts left of where the one before ended.
    if (rows.empty() || q.min.x < rows.back().back().min.x) rows.emplace_back();
    rows.back().push_back(q);
  }
  for (size_t i = 1; i < rows.size(); ++i)
    EXPECT_GE(rows[i].front().min.y, rows[i - 1].front().min.y + 10.0f) << "each line below the last";
  for (const auto& row : rows) {
    float left = row.front().min.x, right = row.front().max.x;
    for (const test::DrawnQuad& q : row) left = std::min(left, q.min.x), right = std::max(right, q.max.x);
    EXPECT_NEAR((left + right) / 2, layoutX(400), 4.0f) << "centred";
  }
  return rows;
}

// A long status (the notice that a login will not be remembered, with its file's path) was one
// centred line cut off at both ends of a 1024-wide window. It wraps, each line centred, inside the
// window and the layout and clear of its buttons, at 1024x768 and 1600x900.
TEST_F(CharSelectDrawTest, ALongStatusWrapsCentredInsideTheLayout) {
  status =
      "You are logged in, but this login will not be remembered: cannot write "
      "/home/a-player-with-a-long-name/.local/share/VelmorasStalwarts/saves/main/session.json.tmp: "
      "Permission denied.";
  std::string unbroken;  // as read back: blanks draw nothing
  for (const char c : status)
    if (c != ' ') unbroken += c;
  for (const ImVec2 display : {ImVec2(1024, 768), ImVec2(1600, 900)}) {
    SCOPED_TRACE(display.x);
    const size_t rows = statusRows(display).size();
    EXPECT_GE(rows, 2u);
    EXPECT_LE(rows, 3u);
    EXPECT_NE(drawnText().find(unbroken), std::string::npos) << drawnText();
  }
}

// A word longer than a line breaks between whole characters; what three lines cannot hold ends
// the third with "...".
TEST_F(CharSelectDrawTest, ALongWordBreaksAtWholeCharactersAndPastThreeLinesItIsCut) {
  std::string word;
  for (int i = 0; i < 40; ++i) word += "a\xC3\xA9";  // a break inside a character draws two wrong glyphs
  const auto glyphs = [](const std::vector<std::vector<test::DrawnQuad>>& rows) {
    size_t n = 0;
    for (const auto& row : rows) n += row.size();
    return n;
  };
  for (const ImVec2 display : {ImVec2(1024, 768), ImVec2(1600, 900)}) {
    SCOPED_TRACE(display.x);
    status = "Error: " + word;
    const std::vector<std::vector<test::DrawnQuad>> rows = statusRows(display);
    EXPECT_EQ(rows.size(), 3u) << "the word, on lines of its own, takes two";
    EXPECT_EQ(glyphs(rows), 6u + 80u) << "every character drawn once, whole";

    status = "Error: " + word + " " + word + " " + word + " the end";
    EXPECT_EQ(statusRows(display).size(), 3u);
    const std::string drawn = drawnText();
    EXPECT_NE(drawn.find("Error:"), std::string::npos) << drawn;
    EXPECT_NE(drawn.find("..."), std::string::npos) << drawn;
    EXPECT_EQ(drawn.find("theend"), std::string::npos) << drawn;
  }
}

TEST_F(CharSelectDrawTest, MissingLayoutDrawsNothing) {
  test::TempFolder empty;
  test::ArchiveWriter portal;
  test::writeArchiveSet(empty.path(), {&portal, nullptr, nullptr, nullptr});
  DatSet bare(empty.path());
  DatCache bareCache(&bare);
  UiCatalog bareCatalog(&bareCache);
  data.catalog = &bareCatalog;
  selected = 0;
  for (int i = 0; i < 2; ++i) frame();
  EXPECT_EQ(result, kSelectNothing);
  EXPECT_TRUE(harness.lists().empty() || drawnText().empty());
}

}  // namespace
}  // namespace ve
