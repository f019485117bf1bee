// The hub's frame and roster panel, drawn in the headless Dear ImGui harness.
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <climits>

#include "tests/ui/hub_fixture.hpp"
#include "ui/hub/hub_texts.hpp"

namespace ve {
namespace {

// Each test builds a fresh HubFixture, so the roster, the data hooks and the hub start empty and
// offline until a test calls goOnlineUnreachable.
class HubFrameTest : public ::testing::Test, public test::HubFixture {
 protected:
  // The lines a drawn text takes: each line starts again left of where the one before ended.
  static int lines(const std::vector<test::DrawnQuad>& glyphs) {
    // A new line starts wherever a glyph's left edge is at or left of the glyph before it. For
    // glyphs at x 10, 18, 26, 10, 18 this gives 2, and no glyphs give 0.
    int count = glyphs.empty() ? 0 : 1;
    for (size_t i = 1; i < glyphs.size(); ++i)
      if (glyphs[i].min.x <= glyphs[i - 1].min.x) ++count;
    return count;
  }
  // Heritage and class match the fixture's only heritage and template, so the title reads as "Name
  // the Aluvian War Mage".
  CharacterRecord character(int64_t id, const char* name) {
    CharacterRecord c;
    c.id = id;
    c.name = name;
    c.heritage = "Aluvian";
    c.className = "War Mage";
    return c;
  }
};

TEST_F(HubFrameTest, OfflineAnEmptyRosterOpensTheCreateFormAtOnce) {
  // The first frame only switches to the create form, and the second draws it. Drawn text is read
  // back without blanks, so the searched strings have none.
  drawFrame();
  EXPECT_EQ(hub.mode, HubMode::Create);
  drawFrame();
  const std::string drawn = text();
  EXPECT_NE(drawn.find("Offlinetestmode:nothingissaved"), std::string::npos) << drawn;
  EXPECT_NE(drawn.find("Nocharactersyet."), std::string::npos);
  EXPECT_NE(drawn.find("CreateaCharacter"), std::string::npos);
  EXPECT_EQ(drawn.find("Logout"), std::string::npos) << "no log-out offline";
}

TEST_F(HubFrameTest, OnlineTheCreateFormWaitsForTheFirstRosterReply) {
  // The refusing client never delivers a roster, so the form stays on the sheet until rosterLoaded
  // is set by hand.
  goOnlineUnreachable();
  drawFrame();
  EXPECT_EQ(hub.mode, HubMode::Sheet);
  hub.rosterLoaded = true;
  drawFrame();
  EXPECT_EQ(hub.mode, HubMode::Create);
}

TEST_F(HubFrameTest, AccountLineSavingAndTheImportPrompt) {
  goOnlineUnreachable();
  roster = {character(1, "Ann")};
  data.oldSaveCount = 1;
  int imports = 0, dismissals = 0;
  data.importLegacy = [&] { ++imports; };
  data.dismissImport = [&] { ++dismissals; };
  // One counted request in flight makes the account line show "saving..." and disables Import.
  hub.pending = 1;
  drawFrame();
  std::string drawn = text();
  EXPECT_NE(drawn.find("Loggedinas|localhost|saving..."), std::string::npos) << drawn;
  EXPECT_NE(drawn.find("Found1characterintheoldlocalsave"), std::string::npos);
  clickText("Import", 1);  // the prompt's own text comes first
  EXPECT_EQ(imports, 0) << "disabled while a counted request is in flight";
  clickText("Not now");
  EXPECT_EQ(dismissals, 1);
  // With nothing counted in flight, the next frame drops "saving..." and Import works again.
  hub.pending = 0;
  drawFrame();
  EXPECT_EQ(text().find("saving..."), std::string::npos);
  clickText("Import", 1);  // the prompt's own text comes first
  EXPECT_EQ(imports, 1);
}

TEST_F(HubFrameTest, TheImportPromptTellsWhatTheOldSaveHeldBeyondIt) {
  goOnlineUnreachable();
  // A count of 200 takes the plural wording.
  data.oldSaveCount = 200;
  drawFrame();
  const std::string plain = text();
  EXPECT_NE(plain.find("Found200charactersintheoldlocalsave"), std::string::npos) << plain;
  data.importNote = "5 of the 205 characters are left out.";
  drawFrame();
  const std::string noted = text();
  EXPECT_NE(noted.find("Theoldsavefileisleftuntouched.5ofthe205charactersareleftout."), std::string::npos)
      << noted;
  // A save whose every character was left out offers nothing, but still says why, until dismissed.
  int dismissals = 0;
  data.dismissImport = [&] { ++dismissals; };
  // With a count of zero but a note, the prompt still shows the note and "Not now", but no Import
  // button.
  data.oldSaveCount = 0;
  data.importNote = "Left out as too large: Bran.";
  drawFrame();
  const std::string alone = text();
  EXPECT_NE(alone.find("Noneofthecharactersintheoldlocalsavecanbeimported.Leftoutastoolarge:Bran."),
            std::string::npos)
      << alone;
  EXPECT_EQ(alone.find("Import"), std::string::npos) << "nothing to import";
  clickText("Not now");
  EXPECT_EQ(dismissals, 1);
  // With no count and no note, the prompt is gone.
  data.importNote.clear();
  drawFrame();
  EXPECT_EQ(text().find("oldlocalsave"), std::string::npos) << "nothing found, nothing said";
}

TEST_F(HubFrameTest, RowsSelectAndTheButtonsGiveTheirActions) {
  goOnlineUnreachable();
  roster = {character(1, "Ann"), character(2, "Bea")};
  // A best of 61.5 s is shown as "01:01": one minute and one second, with the fraction dropped.
  roster[1].runs = 3;
  roster[1].bestSeconds = 61.5f;
  drawFrame();
  // The first frame selects row 0 when nothing is selected yet.
  EXPECT_EQ(hub.selected, 0);
  clickText("Bea");
  EXPECT_EQ(hub.selected, 1);
  drawFrame();
  const std::string drawn = text();
  EXPECT_NE(drawn.find("BeatheAluvianWarMage"), std::string::npos) << drawn;
  EXPECT_NE(drawn.find("Runs3Victories0Bosses0Kills0Best01:01"), std::string::npos);
  EXPECT_EQ(clickText("Enter the Horde"), HubAction::StartRun);
  EXPECT_EQ(clickText("Characters"), HubAction::Characters);
  EXPECT_EQ(clickText("Log out"), HubAction::LogOut);
  // Clicking a roster row while the create form is open goes back to the sheet and selects that
  // row.
  hub.openCreateForm();
  EXPECT_EQ(hub.mode, HubMode::Create);
  drawFrame();
  clickText("Ann");
  EXPECT_EQ(hub.mode, HubMode::Sheet);
  EXPECT_EQ(hub.selected, 0);
}

TEST_F(HubFrameTest, ToastCountsDownOncePerFrameAndPostedActionsComeNext) {
  // Offline: the toast and posted actions need no client.
  roster = {character(1, "Ann")};
  hub.showToast("Hello there");
  drawFrame();
  // The expectation means a toast lasts 4 s and each harness frame takes 1/60 s off it, leaving
  // about 3.98333 s.
  EXPECT_NEAR(hub.toastSeconds, 4.0f - 1.0f / 60.0f, 1e-5f);
  EXPECT_NE(text().find("Hellothere"), std::string::npos);
  // A posted action is handed out by the very next draw and then cleared, so the frame after
  // returns Nothing.
  hub.postedAction = HubAction::EnterLobby;
  EXPECT_EQ(drawFrame(), HubAction::EnterLobby);
  EXPECT_EQ(hub.postedAction, HubAction::Nothing);
  EXPECT_EQ(drawFrame(), HubAction::Nothing);
  // A toast whose time has run out is no longer drawn.
  hub.toastSeconds = 0.0f;
  drawFrame();
  EXPECT_EQ(text().find("Hellothere"), std::string::npos);
}

TEST_F(HubFrameTest, NewCharacterEmptiesTheNameAndKeepsTheChoices) {
  roster = {character(1, "Ann")};
  // The name is written into the hub's fixed buffer, so the test can check that the click empties
  // it.
  std::snprintf(hub.createName, sizeof(hub.createName), "Old");
  // The gender choice must survive the click, unlike the name.
  hub.createGender = 1;
  drawFrame();
  clickText("New character");
  EXPECT_EQ(hub.mode, HubMode::Create);
  EXPECT_EQ(hub.createName[0], '\0');
  EXPECT_EQ(hub.createGender, 1);
}

// The character's title and statistics, the start button and the toast stand between the roster
// and the sheet: at 1024x768 the statistics ran under the roster and the Attributes tab. Long
// texts wrap there instead.
TEST_F(HubFrameTest, TheMiddleTextsStayBetweenTheRosterAndTheSheet) {
  // A 31-letter name and the largest counts give the widest texts. A best of 5999 s shows as
  // 99:59.
  CharacterRecord c = character(1, "Wulfgarwulfgarwulfgarwulfgarwul");
  c.heritage = "Aluvian";
  c.className = "Wandering Spellsword of the Marches";
  c.runs = INT_MAX;
  c.victories = INT_MAX;
  c.bossKills = INT_MAX;
  c.totalKills = UINT_MAX;
  c.bestSeconds = 5999.0f;
  roster = {c};
  const std::string toast =
      "Could not load characters: GET /v1/characters: the service's reply was refused (more than 250000 "
      "values); the service or something between it and the game is broken";
  // The sizes are checked one after another on the same hub and harness.
  for (const ImVec2 display : {ImVec2(1024, 768), ImVec2(1280, 720), ImVec2(1600, 900)}) {
    SCOPED_TRACE(display.x);
    ImGui::GetIO().DisplaySize = display;
    // The scale is set from the display height the same way for each size, so layout and font grow
    // together.
    ui.scale = display.y / kDesignHeight;
    ImGui::GetStyle().FontScaleMain = ui.scale;
    hub.showToast(toast);
    // Two frames are drawn so that the windows settle their sizes before their positions are read.
    drawFrame();
    drawFrame();
    const ImGuiWindow* rosterPanel = ImGui::FindWindowByName("##roster");
    const ImGuiWindow* sheet = ImGui::FindWindowByName("##sheet");
    const ImGuiWindow* start = ImGui::FindWindowByName("##start");
    ASSERT_TRUE(rosterPanel && sheet && start);
    // The free strip runs from the roster's right edge to the sheet's left edge.
    const float left = rosterPanel->Pos.x + rosterPanel->Size.x;
    const float right = sheet->Pos.x;
    for (const std::string& shown :
         {characterTitleText(c), characterStatsText(c), toast, std::string("Enter the Horde")}) {
      SCOPED_TRACE(shown);
      const std::vector<test::DrawnQuad> quads = test::textQuads(harness.lists(), shown);
      ASSERT_FALSE(quads.empty()) << "drawn whole: " << text();
      for (const test::DrawnQuad& q : quads) {
        EXPECT_GE(q.min.x, left);
        EXPECT_LE(q.max.x, right);
      }
    }
    // The button itself, not only its label.
    EXPECT_GE(start->Pos.x + ImGui::GetStyle().WindowPadding.x, left);
    EXPECT_LE(start->Pos.x + start->Size.x - ImGui::GetStyle().WindowPadding.x, right);
    // The statistics start below the title, and the toast ends above the button.
    const auto title = test::textQuads(harness.lists(), characterTitleText(c));
    const auto stats = test::textQuads(harness.lists(), characterStatsText(c));
    const auto shownToast = test::textQuads(harness.lists(), toast);
    // Glyphs come in drawing order, so the first stats glyph must sit below the last title glyph.
    EXPECT_GE(stats.front().min.y, title.back().max.y);
    // The toast's last glyph must end above the start window's top padding.
    EXPECT_LE(shownToast.back().max.y, start->Pos.y + ImGui::GetStyle().WindowPadding.y);
  }
}

// At 900x900 (and any window about as tall as wide) the strip between the roster and the sheet was
// 1 px: the start button was about 20 px wide and the title wrapped one glyph per line.
TEST_F(HubFrameTest, ASquareWindowKeepsTheStartButtonAndTheTitleUsable) {
  CharacterRecord c = character(1, "Ann");
  roster = {c};
  for (const ImVec2 display : {ImVec2(900, 900), ImVec2(1024, 1024), ImVec2(800, 1200)}) {
    SCOPED_TRACE(display.x);
    ImGui::GetIO().DisplaySize = display;
    ui.scale = display.y / kDesignHeight;
    ImGui::GetStyle().FontScaleMain = ui.scale;
    drawFrame();
    drawFrame();
    const ImGuiWindow* start = ImGui::FindWindowByName("##start");
    ASSERT_TRUE(start);
    const float padding = ImGui::GetStyle().WindowPadding.x;
    const float buttonLeft = start->Pos.x + padding;
    const float buttonRight = start->Pos.x + start->Size.x - padding;
    // At these proportions the button must stay at least 200 units wide at the current scale.
    EXPECT_GE(buttonRight - buttonLeft, 200.0f * ui.scale);
    EXPECT_GE(start->Pos.x, 0.0f);
    EXPECT_LE(start->Pos.x + start->Size.x, display.x);
    const auto label = test::textQuads(harness.lists(), "Enter the Horde");
    ASSERT_FALSE(label.empty()) << text();
    for (const test::DrawnQuad& q : label) {
      EXPECT_GE(q.min.x, buttonLeft);
      EXPECT_LE(q.max.x, buttonRight);
    }
    // The button label must fit on one line inside the button.
    EXPECT_EQ(lines(label), 1);
    const auto title = test::textQuads(harness.lists(), characterTitleText(c));
    ASSERT_FALSE(title.empty()) << text();
    // A short title may wrap once between words, but not glyph by glyph.
    EXPECT_LE(lines(title), 2) << "wrapped between words at most once";
  }
}

// Offline (no service) the note that the old save could not be read is shown too, as online.
TEST_F(HubFrameTest, OfflineTheNoteThatTheOldSaveCouldNotBeReadIsShown) {
  // With no client, the note about an unreadable save is still drawn.
  roster = {character(1, "Ann")};
  int dismissals = 0;
  data.dismissImport = [&] { ++dismissals; };
  data.importNote =
      "The old save /tmp/old.db could not be read (file is not a database). The file is left as it is.";
  drawFrame();
  const std::string drawn = text();
  EXPECT_NE(drawn.find("Theoldsave/tmp/old.dbcouldnotberead(fileisnotadatabase).Thefileisleftasitis."),
            std::string::npos)
      << drawn;
  // Offline there is no service to import to, so no Import button is drawn.
  EXPECT_EQ(drawn.find("Import"), std::string::npos) << "nothing to import, and no service to import to";
  clickText("Not now");
  EXPECT_EQ(dismissals, 1);

  // Characters on offer need the service to be imported: offline no offer is made.
  data.oldSaveCount = 2;
  // With a count above zero offline, the prompt is skipped as a whole, and its note with it.
  data.importNote = "3 of the 5 characters are left out.";
  drawFrame();
  EXPECT_EQ(text().find("oldlocalsave"), std::string::npos) << text();
  EXPECT_EQ(text().find("leftout"), std::string::npos) << text();
}

}  // namespace
}  // namespace ve
