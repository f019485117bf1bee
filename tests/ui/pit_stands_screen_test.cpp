// The stands on screen, drawn in a headless Dear ImGui frame and read back, and what a click on
// them asks for.
#include "ui/pit/pit_stands_screen.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "net/lobby_link.hpp"
#include "tests/support/imgui_harness.hpp"
#include "ui/kit/ui_context.hpp"

namespace ve {
namespace {

class PitStandsScreenTest : public ::testing::Test {
 protected:
  // The view of the link at 1 s, a character selected.
  PitStandsView view(bool online) const {
    PitStandsView v = pitStandsView(link, online, true, 1.0);
    v.canChallenge = true;
    return v;
  }

  // Two frames: a window that sizes itself to its content shows from its second frame on.
  std::string draw(const PitStandsView& v) {
    for (int i = 0; i < 2; ++i) harness.frame([&] { asked = drawPitStands(ui, v, frame); });
    return test::drawnText(harness.lists());
  }
  std::string draw(bool online = false) { return draw(view(online)); }

  test::ImGuiHarness harness;
  UiContext ui;
  LobbyLink link;
  PitStandsFrame frame{.viewProj = nullptr, .area = {0, 0, 1600, 900}};
  PitStandsActions asked;
};

// The read-back text has no spaces (they draw no glyph).
bool has(const std::string& text, std::string part) {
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
  ImVec2 min(1e9f, 1e9f), max(-1e9f, -1e9f);
  for (const test::DrawnQuad& q : quads) {
    if (q.colour != uicolour::kHintText || q.min.y < 850.0f) continue;
    min = ImVec2(std::min(min.x, q.min.x), std::min(min.y, q.min.y));
    max = ImVec2(std::max(max.x, q.max.x), std::max(max.y, q.max.y));
  }
  ASSERT_LT(min.x, max.x) << "the key help is drawn";
  auto darkBehind = [&](const test::DrawnQuad& q) {
    const bool dark = (q.colour >> 24) >= 0xC0 && (q.colour & 0xFF) < 0x30 && ((q.colour >> 8) & 0xFF) < 0x30 &&
                      ((q.colour >> 16) & 0xFF) < 0x30;
    return dark && q.min.x <= min.x && q.min.y <= min.y && q.max.x >= max.x && q.max.y >= max.y;
  };
  EXPECT_TRUE(std::any_of(quads.begin(), quads.end(), darkBehind));
}

TEST_F(PitStandsScreenTest, JoinedTheQueueWindowShows) {
  link.state = LinkState::Requesting;
  std::string text = draw(true);
  EXPECT_TRUE(has(text, "The Pit - joining...")) << text;
  EXPECT_FALSE(has(text, "Challenge queue")) << text;

  link.state = LinkState::Connected;
  link.players[7].name = "Bo";
  for (uint32_t i = 1; i <= 12; ++i) link.queue.push_back({i, 0, "Cy", "%s"});
  link.queueTotal = 15;
  text = draw(true);
  EXPECT_TRUE(has(text, "The Pit - 1 other player in the stands")) << text;
  EXPECT_TRUE(has(text, "Challenge queue")) << text;
  EXPECT_TRUE(has(text, "12. Cy vs %s")) << text;
  EXPECT_TRUE(has(text, "...and 3 more")) << text;
  EXPECT_TRUE(has(text, "Challenge...")) << text;
  EXPECT_TRUE(has(text, "Hold Alt or press Tab for the cursor.")) << text;

  link.state = LinkState::Failed;
  link.error = "lost contact with the game server";
  text = draw(true);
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
  link.snapshots.push_back({0.5, snapshot});
  link.boutInfo.bout = 5;
  link.boutInfo.names = {"Ann", "%s%n"};
  link.showBout = true;
  link.inBout = true;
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

// The link's part of the view, without drawing: a name tag over each player with a pose (2.25 m
// above it), the watched bout's own side, and the queue only when joined to a game service.
TEST(PitStandsView, NameTagsBoutSideAndQueueFollowTheLink) {
  LobbyLink link;
  link.players[7].name = "Bo";
  PlayerSample at;
  at.x = 1.0f;
  at.y = 2.0f;
  at.z = 3.0f;
  link.players[7].samples.push_back(at);
  link.players[8].name = "Cy";  // no sample yet: no tag
  PitStandsView view = pitStandsView(link, false, false, 1.0);
  ASSERT_EQ(view.nameTags.size(), 1u);
  EXPECT_EQ(view.nameTags[0].name, "Bo");
  EXPECT_FLOAT_EQ(view.nameTags[0].x, 1.0f);
  EXPECT_FLOAT_EQ(view.nameTags[0].y, 2.0f);
  EXPECT_FLOAT_EQ(view.nameTags[0].z, 5.25f);
  EXPECT_FALSE(view.bout);
  EXPECT_FALSE(view.queueShown);

  BoutSnapshot snapshot;
  snapshot.bout = 5;
  link.snapshots.push_back({0.5, snapshot});
  link.boutInfo.names = {"Ann", "Bo"};
  link.showBout = true;
  struct SideCase {
    bool inBout;
    uint8_t mySide;
    int ownSide;
  };
  for (const SideCase& c : {SideCase{false, 0, -1}, SideCase{true, 0, 0}, SideCase{true, 1, 1}}) {
    link.inBout = c.inBout;
    link.mySide = c.mySide;
    view = pitStandsView(link, false, false, 1.0);
    ASSERT_TRUE(view.bout) << c.inBout;
    EXPECT_EQ(view.bout->ownSide, c.ownSide) << c.inBout << " " << int{c.mySide};
    EXPECT_EQ(view.bout->names[1], "Bo");
    EXPECT_EQ(view.inBout, c.inBout);
  }
  link.showBout = false;
  EXPECT_FALSE(pitStandsView(link, false, false, 1.0).bout) << "a bout not shown";

  struct QueueCase {
    bool online;
    LinkState state;
    bool shown;
  };
  for (const QueueCase& c : {QueueCase{false, LinkState::Connected, false}, QueueCase{true, LinkState::Requesting, false},
                             QueueCase{true, LinkState::Connected, true}}) {
    link.state = c.state;
    EXPECT_EQ(pitStandsView(link, c.online, false, 1.0).queueShown, c.shown) << c.online;
  }
}

// The rows a board shows; the view only points at them.
std::vector<CloneSnapshot> gormRows() {
  CloneSnapshot bot;
  bot.id = "bot:1";
  bot.name = "Gorm";
  bot.bot = true;
  bot.level = 2;
  return {bot};
}

StandsBoard boardOf(const std::vector<CloneSnapshot>& rows) {
  return StandsBoard{.rows = rows, .ownLevel = 1, .listReceived = true, .problem = {}};
}

TEST_F(PitStandsScreenTest, TheBoardListsOpponents) {
  link.state = LinkState::Connected;
  PitStandsView v = view(true);
  const std::vector<CloneSnapshot> rows = gormRows();
  v.board = boardOf(rows);
  std::string text = draw(v);
  EXPECT_TRUE(has(text, "Choose your opponent")) << text;
  EXPECT_TRUE(has(text, "Your level 1. Your level band is listed first.")) << text;
  EXPECT_TRUE(has(text, "Gorm   [bot filler]")) << text;
  EXPECT_TRUE(has(text, "Lv 2")) << text;
  EXPECT_FALSE(has(text, "Asking the server for opponents...")) << text;
  EXPECT_FALSE(has(text, kNoOpponentsText)) << text;

  v.board->listReceived = false;
  EXPECT_TRUE(has(draw(v), "Asking the server for opponents..."));
  // A list that came with no one in it says so, where the board stood empty without a word.
  v.board = boardOf({});
  text = draw(v);
  EXPECT_TRUE(has(text, kNoOpponentsText)) << text;
  EXPECT_FALSE(has(text, "Asking the server for opponents...")) << text;
  v.board->listReceived = false;
  EXPECT_FALSE(has(draw(v), kNoOpponentsText)) << "not before the list came";
  // A failed request is said, not waited for for ever; the list shown before it stays.
  v.board = boardOf(rows);
  v.board->listReceived = false;
  v.board->problem = "Could not get the opponents: server error 500";
  text = draw(v);
  EXPECT_TRUE(has(text, "Could not get the opponents: server error 500")) << text;
  EXPECT_TRUE(has(text, "The list is asked for again shortly.")) << text;
  EXPECT_FALSE(has(text, "Asking the server for opponents...")) << text;
  EXPECT_TRUE(has(text, "Gorm   [bot filler]")) << text;
  v.board.reset();
  EXPECT_FALSE(has(draw(v), "Choose your opponent"));
}

// Each button reports what the player asked, and nothing else; drawing alone asks nothing.
TEST_F(PitStandsScreenTest, AClickAsksForWhatItsButtonSays) {
  link.state = LinkState::Connected;
  PitStandsView waiting = view(true);
  link.myEntry = 3;
  link.queue.push_back({3, 0, "Ann", "Gorm"});
  PitStandsView queued = view(true);
  PitStandsView board = waiting;
  board.queueShown = false;  // the board's own "Challenge" is then the only one
  const std::vector<CloneSnapshot> rows = gormRows();
  board.board = boardOf(rows);
  struct ClickCase {
    const PitStandsView* view;
    const char* label;
    PitStandsActions asked;
  };
  const ClickCase cases[] = {
      // withdraw, open the board, close it, the clone challenged
      {&waiting, "Challenge...", {false, true, false, ""}},
      {&queued, "Withdraw", {true, false, false, ""}},
      {&board, "Close", {false, false, true, ""}},
      {&board, "Challenge", {false, false, false, "bot:1"}},
  };
  for (const ClickCase& c : cases) {
    const std::string text = draw(*c.view);
    EXPECT_EQ(asked, PitStandsActions{}) << c.label;
    const std::optional<ImVec2> at = test::textCentre(harness.lists(), c.label);
    ASSERT_TRUE(at) << c.label << " in " << text;
    PitStandsActions seen;
    harness.click(*at, [&] {
      const PitStandsActions now = drawPitStands(ui, *c.view, frame);
      if (now != PitStandsActions{}) seen = now;
    });
    EXPECT_EQ(seen, c.asked) << c.label;
  }
}

// Glyphs (font-atlas quads with a glyph's UVs) whose top lies in [top, bottom).
std::vector<test::DrawnQuad> glyphsBetween(const std::vector<test::DrawnQuad>& quads, float top,
                                           float bottom) {
  std::vector<test::DrawnQuad> glyphs;
  for (const test::DrawnQuad& q : quads)
    if (q.fontAtlas && q.uvMin.x != q.uvMax.x && q.min.y >= top && q.min.y < bottom) glyphs.push_back(q);
  return glyphs;
}

// Glyphs of one text follow each other; any other pair sharing pixels is text over text.
size_t overlappingPairs(const std::vector<test::DrawnQuad>& glyphs) {
  size_t pairs = 0;
  for (size_t i = 0; i < glyphs.size(); ++i) {
    for (size_t j = i + 2; j < glyphs.size(); ++j) {
      const test::DrawnQuad& a = glyphs[i];
      const test::DrawnQuad& b = glyphs[j];
      const bool meet = std::min(a.max.x, b.max.x) - std::max(a.min.x, b.min.x) > 0.5f &&
                        std::min(a.max.y, b.max.y) - std::max(a.min.y, b.min.y) > 0.5f;
      pairs += meet ? 1 : 0;
    }
  }
  return pairs;
}

std::string longName() {
  std::string name = "Gorm";
  for (int i = 0; i < 40; ++i) name += "W\xC3\xA9";
  return name;
}

// Another player's long name on the board is cut before the level, as in the hub's Pit tab,
// instead of running under the level and the Challenge button.
TEST_F(PitStandsScreenTest, ALongNameOnTheBoardIsCutBeforeTheLevel) {
  link.state = LinkState::Connected;
  PitStandsView v = view(true);
  v.queueShown = false;
  std::vector<CloneSnapshot> rows = gormRows();
  CloneSnapshot& row = rows[0];
  row.name = longName();
  row.bot = false;
  row.heritage = std::string(60, 'H');
  row.level = 50;  // out of the band
  v.board = boardOf(rows);
  const std::string text = draw(v);
  EXPECT_TRUE(has(text, "Gorm")) << text;
  EXPECT_TRUE(has(text, "...")) << text;
  EXPECT_TRUE(has(text, "Lv 50")) << text;
  const std::vector<test::DrawnQuad> quads = test::quadsOf(harness.lists());
  const auto band = std::find_if(quads.begin(), quads.end(), [](const test::DrawnQuad& q) {
    return q.fontAtlas && q.uvMin.x == q.uvMax.x && q.colour == uicolour::kBoardRowOutOfBand;
  });
  ASSERT_NE(band, quads.end()) << "the row is drawn";
  const std::vector<test::DrawnQuad> glyphs = glyphsBetween(quads, band->min.y, band->max.y);
  EXPECT_GT(glyphs.size(), 30u);
  for (const test::DrawnQuad& g : glyphs) EXPECT_LE(g.max.x, band->max.x) << "a glyph past the row's end";
  EXPECT_EQ(overlappingPairs(glyphs), 0u) << "text over text in the row";
  const std::optional<ImVec2> button = test::textCentre(harness.lists(), "Challenge");
  ASSERT_TRUE(button);
  std::string challenged;
  harness.click(*button, [&] {
    const PitStandsActions now = drawPitStands(ui, v, frame);
    if (!now.challenge.empty()) challenged = now.challenge;
  });
  EXPECT_EQ(challenged, "bot:1") << "the button is still where its label is";
}

// The fighters' names over a bout stay in their own column, the own one keeping its tag; a
// clock beyond any real bout still reads as minutes and seconds.
TEST_F(PitStandsScreenTest, LongFighterNamesStayInTheirColumns) {
  BoutSnapshot snapshot;
  snapshot.bout = 5;
  snapshot.clock = 3e9f;
  link.snapshots.push_back({0.5, snapshot});
  link.boutInfo.bout = 5;
  link.boutInfo.names = {longName(), longName()};
  link.showBout = true;
  link.inBout = true;
  link.mySide = 0;
  const std::string text = draw();
  EXPECT_TRUE(has(text, "...  (you)")) << text;
  EXPECT_TRUE(has(text, "16666666:40")) << text;
  // The panel spans the middle half of the 1600 px area; its columns are 388 px wide from 408 and 804.
  const std::vector<test::DrawnQuad> labels = glyphsBetween(test::quadsOf(harness.lists()), 56.0f, 84.0f);
  EXPECT_GT(labels.size(), 20u);
  for (const test::DrawnQuad& g : labels) {
    const bool left = g.min.x >= 408.0f && g.max.x <= 796.0f;
    const bool right = g.min.x >= 804.0f && g.max.x <= 1192.0f;
    EXPECT_TRUE(left || right) << g.min.x << ".." << g.max.x;
  }
  EXPECT_EQ(overlappingPairs(labels), 0u);
}

// The queue's "Challenge..." asks for the board only with a character selected.
TEST_F(PitStandsScreenTest, WithoutACharacterTheBoardCannotBeAskedFor) {
  link.state = LinkState::Connected;
  PitStandsView v = view(true);
  v.canChallenge = false;
  draw(v);
  const std::optional<ImVec2> at = test::textCentre(harness.lists(), "Challenge...");
  ASSERT_TRUE(at);
  PitStandsActions seen;
  harness.click(*at, [&] {
    const PitStandsActions now = drawPitStands(ui, v, frame);
    if (now != PitStandsActions{}) seen = now;
  });
  EXPECT_EQ(seen, PitStandsActions{});
}

}  // namespace
}  // namespace ve
