// The stands on screen, drawn in a headless Dear ImGui frame and read back.
#include "app/pit_stands_screen.hpp"

#include <gtest/gtest.h>

#include "app/shell.hpp"
#include "net/lobby_link.hpp"
#include "net/server_api.hpp"
#include "tests/support/imgui_harness.hpp"
#include "tests/support/temp_folder.hpp"
#include "ui/kit/ui_context.hpp"

namespace ve {
namespace {

class PitStandsScreenTest : public ::testing::Test {
 protected:
  // The shell reads the lobby link through a pointer, so a test can change link's fields between
  // draws and the next draw shows them. The single roster entry, id 4 named "Ann", becomes the
  // selected character, and the board test ties its opponent list to that id.
  void SetUp() override {
    shell.context.objects.lobbyLink = &link;
    shell.menus.roster() = {CharacterRecord{}};
    shell.menus.roster()[0].id = 4;
    shell.menus.roster()[0].name = "Ann";
    shell.menus.hubData().roster = &shell.menus.roster();
    shell.menus.hub().selected = 0;
  }

  // Two frames: a window that sizes itself to its content shows from its second frame on.
  std::string draw() {
    for (int i = 0; i < 2; ++i) {
      // Each call to frame runs one Dear ImGui frame around the stands' drawing, and the draw
      // lists are read back only after the loop.
      harness.frame([&] {
        // The area is 1600 by 900. The key-help test looks for the help text in its bottom 50
        // pixels, from y 850 down.
        drawPitStands(shell, ui, PitStandsFrame{.now = 1.0, .dt = 0.016f, .mouseLook = true, .viewProj = nullptr,
                                                .area = {0, 0, 1600, 900}});
      });
    }
    return test::drawnText(harness.lists());
  }

  // A service client that never reaches anything: the stands only ask whether there is one.
  void goOnline() {
    // Every request gets a failed result, so no request leaves the process. The client is given
    // the fixture's temporary folder as its path.
    api = std::make_unique<ServerApi>(ServerConfig{}, folder.path(),
                                      [](const HttpRequest&) { return HttpResult{false, 0, "", "offline", 0.0}; });
    shell.context.objects.serverApi = api.get();
  }

  // Members are destroyed in reverse declaration order. That means api goes before folder, whose
  // path it was given, and shell goes before link, which it points at.
  test::ImGuiHarness harness;
  UiContext ui;
  LobbyLink link;
  Shell shell;
  test::TempFolder folder;
  std::unique_ptr<ServerApi> api;
};

// The read-back text has no spaces (they draw no glyph).
bool has(const std::string& text, std::string part) {
  // part is taken by value so the spaces can be dropped from the copy. For example, "Esc: leave
  // the Pit" is looked for as "Esc:leavethePit".
  std::erase(part, ' ');
  return text.find(part) != std::string::npos;
}

TEST_F(PitStandsScreenTest, OfflineTheStandsAreAWalkingArea) {
  const std::string text = draw();
  EXPECT_TRUE(has(text, "The Pit - offline test mode")) << text;
  EXPECT_TRUE(has(text, "Esc: leave the Pit")) << text;
  EXPECT_FALSE(has(text, "Challenge queue")) << text;
}

// The key help is light text over the 3D stands: a dark band behind it keeps it readable over
// whatever the camera shows.
TEST_F(PitStandsScreenTest, TheKeyHelpSitsOnADarkBand) {
  draw();
  const std::vector<test::DrawnQuad> quads = test::quadsOf(harness.lists());
  // The box starts inverted, with min above max, so the first matching quad sets it. If no quad
  // matches, min.x stays above max.x and the assert below fails.
  ImVec2 min(1e9f, 1e9f), max(-1e9f, -1e9f);
  for (const test::DrawnQuad& q : quads) {
    // Only quads in the help text's colour that lie in the bottom strip count. The colour is
    // compared as the whole packed 32-bit value.
    if (q.colour != 0xFFBED2DCu || q.min.y < 850.0f) continue;
    min = ImVec2(std::min(min.x, q.min.x), std::min(min.y, q.min.y));
    max = ImVec2(std::max(max.x, q.max.x), std::max(max.y, q.max.y));
  }
  ASSERT_LT(min.x, max.x) << "the key help is drawn";
  auto darkBehind = [&](const test::DrawnQuad& q) {
    // In Dear ImGui's packed colour the top byte is alpha. The band must be nearly opaque, with
    // alpha at least 0xC0 and each colour byte below 0x30, and it must cover the whole box of the
    // help text.
    const bool dark = (q.colour >> 24) >= 0xC0 && (q.colour & 0xFF) < 0x30 && ((q.colour >> 8) & 0xFF) < 0x30 &&
                      ((q.colour >> 16) & 0xFF) < 0x30;
    return dark && q.min.x <= min.x && q.min.y <= min.y && q.max.x >= max.x && q.max.y >= max.y;
  };
  EXPECT_TRUE(std::any_of(quads.begin(), quads.end(), darkBehind));
}

TEST_F(PitStandsScreenTest, JoinedTheQueueWindowShows) {
  goOnline();
  link.state = LinkState::Requesting;
  std::string text = draw();
  EXPECT_TRUE(has(text, "The Pit - joining...")) << text;
  EXPECT_FALSE(has(text, "Challenge queue")) << text;

  link.state = LinkState::Connected;
  // The single entry in players gives the count in the title, "1 other player".
  link.players[7].name = "Bo";
  // Twelve entries are queued against a total of 15. The window lists the twelve and sums up the
  // rest as "...and 3 more", which is 15 - 12. The name "%s" must be drawn exactly as written.
  for (uint32_t i = 1; i <= 12; ++i) link.queue.push_back({i, 0, "Cy", "%s"});
  link.queueTotal = 15;
  text = draw();
  EXPECT_TRUE(has(text, "The Pit - 1 other player in the stands")) << text;
  EXPECT_TRUE(has(text, "Challenge queue")) << text;
  EXPECT_TRUE(has(text, "12. Cy vs %s")) << text;
  EXPECT_TRUE(has(text, "...and 3 more")) << text;
  EXPECT_TRUE(has(text, "Challenge...")) << text;
  EXPECT_TRUE(has(text, "Hold Alt or press Tab for the cursor.")) << text;

  // A failed link puts its error in the title and drops the queue window again.
  link.state = LinkState::Failed;
  link.error = "lost contact with the game server";
  text = draw();
  EXPECT_TRUE(has(text, "The Pit - lost contact with the game server")) << text;
  EXPECT_FALSE(has(text, "Challenge queue")) << text;
}

TEST_F(PitStandsScreenTest, AWatchedBoutShowsItsFightersAndClock) {
  BoutSnapshot snapshot;
  snapshot.bout = 5;
  snapshot.clock = 75.4f;
  snapshot.fighters[0].health = 40.0f;
  snapshot.fighters[0].maxHealth = 80.0f;
  snapshot.fighters[0].mana = 12.0f;
  snapshot.fighters[0].maxMana = 50.0f;
  // The snapshot is stamped 0.5 and the frame's now is 1.0, so it is half a second old and is
  // drawn. Its clock of 75.4 shows as 01:15, that is 75 whole seconds.
  link.snapshots.push_back({0.5, snapshot});
  link.boutInfo.bout = 5;
  link.boutInfo.names = {"Ann", "%s%n"};
  link.showBout = true;
  link.inBout = true;
  // mySide 0 makes fighter 0, "Ann", the player's own. It gets "(you)" and its mana is shown; the
  // second name must come out literally.
  link.mySide = 0;
  std::string text = draw();
  EXPECT_TRUE(has(text, "Ann  (you)")) << text;
  EXPECT_TRUE(has(text, "%s%n")) << text;
  EXPECT_TRUE(has(text, "40 / 80")) << text;
  EXPECT_TRUE(has(text, "12 / 50")) << text;  // the own fighter's mana
  EXPECT_TRUE(has(text, "01:15")) << text;
  EXPECT_TRUE(has(text, "Fight!  WASD to move")) << text;

  // Snapshots more than a second old are not drawn.
  link.snapshots.front().time = -0.5;
  text = draw();
  EXPECT_FALSE(has(text, "01:15")) << text;
}

TEST_F(PitStandsScreenTest, TheBoardListsOpponents) {
  goOnline();
  link.state = LinkState::Connected;
  shell.pit.showBoard(true);
  CloneSnapshot bot;
  bot.id = "bot:1";
  bot.name = "Gorm";
  bot.bot = true;
  bot.level = 2;
  shell.menus.hub().pitList = {bot};
  shell.menus.hub().pitListReceived = true;
  // The list is tagged with id 4, the selected character from SetUp, and marked received. So the
  // board shows the list and not the waiting line.
  shell.menus.hub().pitListCharacterId = 4;
  shell.menus.hub().pitRefreshSeconds = 20.0f;
  const std::string text = draw();
  EXPECT_TRUE(has(text, "Choose your opponent")) << text;
  EXPECT_TRUE(has(text, "Your level 1. Your level band is listed first.")) << text;
  EXPECT_TRUE(has(text, "Gorm   [bot filler]")) << text;
  EXPECT_TRUE(has(text, "Lv 2")) << text;
  EXPECT_FALSE(has(text, "Asking the server for opponents...")) << text;

  // Without a selected character there is no board.
  shell.menus.hub().selected = -1;
  EXPECT_FALSE(has(draw(), "Choose your opponent"));
}

}  // namespace
}  // namespace ve
