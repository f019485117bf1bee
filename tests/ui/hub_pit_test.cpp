// The hub's Pit tab, drawn in the headless Dear ImGui harness.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "gamedata/clone_snapshot_json.hpp"
#include "tests/ui/hub_fixture.hpp"

namespace ve {
namespace {

// Another player's level 3 character.
CloneSnapshot foeClone() {
  CloneSnapshot foe;
  foe.id = "a9:1";
  foe.playerId = "a9";
  foe.name = "Foe";
  foe.level = 3;
  return foe;
}

class HubPitTest : public ::testing::Test, public test::HubFixture {
 protected:
  // Frames with the replies delivered between them, while the tab waits for the opponents.
  bool framesWhileAsking() {
    return test::pumpUntil(*api, [&] {
      drawFrame();
      return text().find("Askingtheserverforopponents...") == std::string::npos;
    });
  }

  void SetUp() override {
    CharacterRecord c;
    c.id = 1;
    c.name = "Ann";
    roster = {c};
    hub.tab = HubTab::Pit;
    for (int level : {9, 2}) {
      CloneSnapshot bot;
      bot.id = "bot:" + std::to_string(level);
      bot.name = level == 2 ? "Near" : "Far";
      bot.level = level;
      bot.bot = true;
      bots.push_back(bot);
    }
  }
};

TEST_F(HubPitTest, OfflineTheBotsInBandFirstAndRefreshDoesNothing) {
  drawFrame();
  const std::string drawn = text();
  EXPECT_NE(drawn.find("Yourlevel1Wins0Losses0"), std::string::npos) << drawn;
  EXPECT_NE(drawn.find("Offlinetestmode:locallygeneratedfillerbots."), std::string::npos);
  EXPECT_LT(drawn.find("Near[botfiller]"), drawn.find("Far[botfiller]"));
  EXPECT_NE(drawn.find("Lv2"), std::string::npos);
  const float before = hub.pitRefreshSeconds;
  clickText("Refresh");
  EXPECT_LT(hub.pitRefreshSeconds, before);
}

TEST_F(HubPitTest, ChallengeAndLobbyArePostedForTheNextFrame) {
  drawFrame();
  EXPECT_EQ(clickText("Challenge"), HubAction::Challenge);
  EXPECT_EQ(hub.pitOpponent.name, "Near");
  EXPECT_EQ(clickText("Enter the Pit lobby"), HubAction::EnterLobby);
  clickText("Hard");
  EXPECT_EQ(hub.pitDifficulty, 2);
}

TEST_F(HubPitTest, TheReportAndOnlineWaitingLine) {
  hub.lastPitReport = {"Victory", "Ann vs Near: +300 pyreals"};
  hub.lastPitWon = true;
  goOnlineUnreachable();
  drawFrame();
  const std::string drawn = text();
  EXPECT_NE(drawn.find("VictoryAnnvsNear:+300pyreals"), std::string::npos) << drawn;
  EXPECT_NE(drawn.find("Askingtheserverforopponents..."), std::string::npos);
  EXPECT_EQ(drawn.find("[botfiller]"), std::string::npos) << "online the board is the service's list";
  EXPECT_EQ(hub.pitListCharacterId(), 1);
}

// Online with nobody to fight, the board says so once the service's list came, where it stood
// empty without a word.
TEST_F(HubPitTest, OnlineAnEmptyListSaysThereAreNoOpponentsYet) {
  goOnline();
  roster = {serviceCharacter("Ann")};
  drawFrame();
  std::string drawn = text();
  EXPECT_NE(drawn.find("Askingtheserverforopponents..."), std::string::npos) << drawn;
  EXPECT_EQ(drawn.find("Noopponentsyet"), std::string::npos) << "not before the list came";
  ASSERT_TRUE(test::pumpUntil(*api, [&] { return hub.pitListReceived(); }));
  drawFrame();
  drawn = text();
  EXPECT_NE(drawn.find("Noopponentsyet:otherplayers'charactersshowhereoncetheyhaveplayedarun."),
            std::string::npos)
      << drawn;
  EXPECT_EQ(drawn.find("Askingtheserverforopponents..."), std::string::npos) << drawn;

  hub.takePitList({bots[1]}, true);
  drawFrame();
  drawn = text();
  EXPECT_NE(drawn.find("Near"), std::string::npos) << drawn;
  EXPECT_EQ(drawn.find("Noopponentsyet"), std::string::npos) << drawn;
}

// Offline no other player's character ever shows, so an empty board (no bots were made) does not
// promise them.
TEST_F(HubPitTest, OfflineAnEmptyBoardDoesNotPromiseOtherPlayers) {
  bots.clear();
  drawFrame();
  const std::string drawn = text();
  EXPECT_NE(drawn.find("Offlinetestmode:locallygeneratedfillerbots."), std::string::npos) << drawn;
  EXPECT_EQ(drawn.find("Noopponentsyet"), std::string::npos) << drawn;
}

// The board is kept from frame to frame: the service's list, arriving after the first frame drew
// the board empty, must still replace it.
TEST_F(HubPitTest, OnlineTheServicesListReplacesTheBoardWhenItComes) {
  goOnline();
  roster = {serviceCharacter("Ann")};
  const CloneSnapshot foe = foeClone();
  service->forceReply("GET", "/v1/clones", 200, R"({"clones":[)" + cloneSnapshotToJson(foe) + "]}");
  drawFrame();
  std::string drawn = text();
  EXPECT_NE(drawn.find("Askingtheserverforopponents..."), std::string::npos) << drawn;
  EXPECT_EQ(drawn.find("Foe"), std::string::npos) << drawn;
  ASSERT_TRUE(test::pumpUntil(*api, [&] { return hub.pitListReceived(); }));
  drawFrame();
  drawn = text();
  EXPECT_NE(drawn.find("Foe"), std::string::npos) << drawn;
  EXPECT_NE(drawn.find("Lv3"), std::string::npos) << drawn;
}

// A failed opponent list was dropped without a word: the tab said "Asking the server for
// opponents..." for ever. It says why, and "Refresh" asks again.
TEST_F(HubPitTest, OnlineAFailedListIsShownAndRefreshAsksAgain) {
  goOnline();
  roster = {serviceCharacter("Ann")};
  const CloneSnapshot foe = foeClone();
  std::string crowd = R"({"clones":[)";
  for (int i = 0; i < 7000; ++i) crowd += (i ? "," : "") + cloneSnapshotToJson(foe);
  crowd += "]}";
  struct Case {
    int status;
    std::string body;
    std::string shown;  // blanks left out, as the harness reads text back
  } cases[] = {
      {500, R"({"error":"db down"})", "Couldnotgettheopponents:dbdown"},
      {200, crowd, "Couldnotgettheopponents:GET/v1/clones:theservice'sreplywasrefused(morethan250000values)"},
      {200, "not json", "Couldnotreadtheopponentlistfromtheserver"},
      {200, R"({"clones":"none"})", "Couldnotreadtheopponentlistfromtheserver"},
      // Opponents none of which reads are no empty board.
      {200, R"({"clones":[7,"junk"]})", "Couldnotreadtheopponentlistfromtheserver"},
      {200, R"({"clones":[{"bad":1}]})", "Couldnotreadtheopponentlistfromtheserver"},
  };
  bool first = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    service->forceReply("GET", "/v1/clones", c.status, c.body);
    const size_t asked = service->requests().size();
    if (first) {
      drawFrame();  // the tab asks at once for a character it has not asked for
    } else {
      clickText("Refresh");
    }
    first = false;
    drawFrame();
    EXPECT_NE(text().find("Askingtheserverforopponents..."), std::string::npos) << "asked again: " << text();
    ASSERT_TRUE(framesWhileAsking());
    EXPECT_EQ(service->requests().size(), asked + 1);
    const std::string drawn = text();
    EXPECT_NE(drawn.find(c.shown), std::string::npos) << drawn;
    EXPECT_NE(drawn.find("Refreshasksagain."), std::string::npos) << drawn;
    EXPECT_EQ(drawn.find("Noopponentsyet"), std::string::npos) << "no list came: " << drawn;
    EXPECT_FALSE(hub.pitListReceived());
  }
  // The next list that comes replaces the message.
  service->forceReply("GET", "/v1/clones", 200, R"({"clones":[)" + cloneSnapshotToJson(foe) + "]}");
  clickText("Refresh");
  ASSERT_TRUE(test::pumpUntil(*api, [&] { return hub.pitListReceived(); }));
  drawFrame();
  const std::string drawn = text();
  EXPECT_NE(drawn.find("Lv3"), std::string::npos) << drawn;
  EXPECT_EQ(drawn.find("Couldnot"), std::string::npos) << drawn;
}

// A list request that new server settings cancelled before it was sent is no failure to show: the
// tab said "Could not get the opponents: request cancelled: server settings changed".
TEST_F(HubPitTest, AListRequestCancelledByNewServerSettingsSaysNothing) {
  goOnline();
  roster = {serviceCharacter("Ann")};
  // The first request is answered late, so the list request is still queued when the client goes.
  service->setReplyDelayMs(2000);
  api->enqueue("GET", "/v1/health", "", nullptr, false);
  hub.updatePitRefresh(data, roster[0], 0.0f, false);
  std::vector<Completion> leftovers = api->takeUndelivered();
  // The next client, as new settings make it, runs the replies of the one it replaced.
  goOnlineUnreachable();
  api->adoptReplies(std::move(leftovers));
  api->pump();
  for (const test::RecordedRequest& r : service->requests()) EXPECT_NE(r.target.rfind("/v1/clones", 0), 0u);
  EXPECT_EQ(hub.pitListProblem(), "");
  drawFrame();
  const std::string drawn = text();
  EXPECT_EQ(drawn.find("Couldnotgettheopponents"), std::string::npos) << drawn;
  EXPECT_NE(drawn.find("Askingtheserverforopponents..."), std::string::npos) << drawn;
}

// A list asked for the character shown before, answered after the player chose another, is not
// that character's list: the board briefly showed the wrong opponents (or the earlier one's
// failure). Only the list of the character it was asked for is taken.
TEST_F(HubPitTest, AListAnsweredAfterAChangeOfCharacterIsNotTakenForTheNewOne) {
  goOnline();
  roster = {serviceCharacter("Ann"), serviceCharacter("Bea")};
  CloneSnapshot beasFoe = foeClone();
  beasFoe.id = "a9:2";
  beasFoe.name = "Rival";
  const std::string beasList = R"({"clones":[)" + cloneSnapshotToJson(beasFoe) + "]}";
  struct Case {
    int status;
    std::string body;  // Ann's answer
  } cases[] = {{200, R"({"clones":[)" + cloneSnapshotToJson(foeClone()) + "]}"},
               {500, R"({"error":"db down"})"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    hub.forgetPitList();
    service->forceReply("GET", "/v1/clones", c.status, c.body);
    service->forceReply("GET", "/v1/clones", 200, beasList);
    hub.selected = 0;
    hub.updatePitRefresh(data, roster[0], 0.0f, false);
    // Runs between Ann's answer and Bea's.
    bool between = false, receivedBetween = true;
    size_t listedBetween = 99;
    std::string problemBetween;
    api->enqueue(
        "GET", "/v1/health", "",
        [&](const ApiReply&) {
          receivedBetween = hub.pitListReceived();
          listedBetween = hub.pitList().size();
          problemBetween = hub.pitListProblem();
          between = true;
        },
        false);
    hub.selected = 1;
    hub.updatePitRefresh(data, roster[1], 0.0f, false);
    ASSERT_TRUE(test::pumpUntil(*api, [&] { return between; }));
    EXPECT_FALSE(receivedBetween);
    EXPECT_EQ(listedBetween, 0u);
    EXPECT_EQ(problemBetween, "");
    ASSERT_TRUE(test::pumpUntil(*api, [&] { return hub.pitListReceived(); }));
    ASSERT_EQ(hub.pitList().size(), 1u);
    EXPECT_EQ(hub.pitList()[0].name, "Rival");
  }
}

// Without any answer the tab says the server could not be reached.
TEST_F(HubPitTest, OnlineAListWithoutAnAnswerSaysTheServerWasNotReached) {
  goOnlineUnreachable();
  drawFrame();
  ASSERT_TRUE(framesWhileAsking());
  EXPECT_NE(text().find("Couldnotgettheopponents:cannotreachlocalhost:refused"), std::string::npos) << text();
}

// A snapshot text padded with an unknown member to about `bytes`.
std::string paddedBuild(int32_t level, size_t bytes) {
  CloneSnapshot build;
  build.level = level;
  build.name = "Ann";
  std::string text = cloneSnapshotToJson(build);
  text.pop_back();
  text += ",\"pad\":[0";
  while (text.size() < bytes) text += ",0";
  return text + "]}";
}

// A kept build arrives as a text inside the roster's reply: it is read once, there, within the
// reply bounds and a length no real build comes near; the tab shows what was read. A padded build
// was parsed on every frame of the tab (seconds a frame at 15 MiB).
TEST_F(HubPitTest, AKeptBuildIsReadOnceWhenTheRosterArrives) {
  goOnline();
  CharacterRecord padded = serviceCharacter("Ann");
  padded.lastBuild = readKeptBuild(paddedBuild(9, size_t{1} << 20));
  CharacterRecord plain = serviceCharacter("Bo");
  plain.lastBuild = readKeptBuild(paddedBuild(9, 0));
  service->forceReply(
      "GET", "/v1/characters", 200,
      R"({"characters":[)" + characterRecordToJson(padded) + "," + characterRecordToJson(plain) + "]}");
  hub.resync(data);
  settle();
  ASSERT_EQ(roster.size(), 2u);
  EXPECT_EQ(roster[0].lastBuild.text(), padded.lastBuild.text()) << "kept as the text it is";
  EXPECT_EQ(roster[0].lastBuild.snapshot(), nullptr);
  ASSERT_NE(roster[1].lastBuild.snapshot(), nullptr);
  EXPECT_EQ(roster[1].lastBuild.snapshot()->name, "Ann");

  hub.selected = 0;
  drawFrame();
  EXPECT_NE(text().find("Yourlevel1Wins0Losses0"), std::string::npos) << text();
  hub.selected = 1;
  drawFrame();
  EXPECT_NE(text().find("Yourlevel9Wins0Losses0"), std::string::npos) << text();
}

// The visible part of a quad, inside its clip rectangle.
ImVec4 visible(const test::DrawnQuad& q) {
  return ImVec4(std::max(q.min.x, q.clip.x), std::max(q.min.y, q.clip.y), std::min(q.max.x, q.clip.z),
                std::min(q.max.y, q.clip.w));
}

bool meet(const ImVec4& a, const ImVec4& b) {
  return std::min(a.z, b.z) - std::max(a.x, b.x) > 0.5f && std::min(a.w, b.w) - std::max(a.y, b.y) > 0.5f;
}

TEST_F(HubPitTest, LongNamesNeverRunUnderEachOtherOrTheButtons) {
  std::string longName = "Gorm";
  for (int i = 0; i < 40; ++i) longName += "W\xC3\xA9";
  for (CloneSnapshot& bot : bots) {
    bot.name = longName;
    bot.heritage = std::string(60, 'H');
    bot.className = std::string(60, 'C');
    bot.abilities = {{std::string(40, 'a'), 2}, {std::string(40, 'b'), 3}, {std::string(40, 'c'), 4}};
  }
  // Out of the level band: no outline is drawn over the rows.
  bots[0].level = 2147483647;
  bots[1].level = 50;
  drawFrame();
  drawFrame();
  const std::vector<test::DrawnQuad> quads = test::quadsOf(harness.lists());
  std::vector<ImVec4> rows;
  std::vector<ImVec4> glyphs;
  for (const test::DrawnQuad& q : quads) {
    if (!q.fontAtlas) continue;
    if (q.uvMin.x == q.uvMax.x) {
      if (q.colour == uicolour::kBoardRowInBand || q.colour == uicolour::kBoardRowOutOfBand) rows.push_back(visible(q));
    } else {
      glyphs.push_back(visible(q));
    }
  }
  ASSERT_EQ(rows.size(), 2u);
  size_t inRows = 0;
  size_t outside = 0;
  size_t overlaps = 0;
  for (size_t i = 0; i < glyphs.size(); ++i) {
    const ImVec4& g = glyphs[i];
    if (g.z <= g.x || g.w <= g.y) continue;  // clipped away
    const auto row =
        std::find_if(rows.begin(), rows.end(), [&](const ImVec4& r) { return g.y >= r.y && g.w <= r.w; });
    if (row == rows.end()) continue;
    ++inRows;
    if (g.x < row->x || g.z > row->z) ++outside;
    // Glyphs of one text follow each other; any other pair sharing pixels is text over text.
    for (size_t j = i + 2; j < glyphs.size(); ++j) overlaps += meet(g, glyphs[j]) ? 1 : 0;
  }
  EXPECT_GT(inRows, 100u);
  EXPECT_EQ(outside, 0u) << "glyphs past their row's end";
  EXPECT_EQ(overlaps, 0u) << "pairs of glyphs over each other";
  const std::string drawn = text();
  EXPECT_NE(drawn.find("Gorm"), std::string::npos) << "the names start as given";
  EXPECT_NE(drawn.find("Challenge"), std::string::npos);
  EXPECT_EQ(clickText("Challenge"), HubAction::Challenge) << "the button is still where its label is";
}

// The hints beside the lobby and Refresh buttons wrap inside the panel instead of running past
// its edge, where they were cut mid-word.
TEST_F(HubPitTest, TheHintsBesideTheButtonsAreNotCutAtThePanelsEdge) {
  drawFrame();
  drawFrame();
  size_t glyphs = 0;
  size_t cut = 0;
  for (const test::DrawnQuad& q : test::quadsOf(harness.lists())) {
    if (!q.fontAtlas || q.uvMin.x == q.uvMax.x) continue;
    if (q.min.y >= q.clip.w || q.max.y <= q.clip.y) continue;  // scrolled out of a list
    ++glyphs;
    if (q.max.x > q.clip.z + 0.5f) ++cut;
  }
  EXPECT_GT(glyphs, 100u);
  EXPECT_EQ(cut, 0u) << "glyphs cut at the right edge of their window";
  const std::string drawn = text();
  EXPECT_NE(drawn.find("Walkthecolosseumstandswiththeotherplayers."), std::string::npos) << drawn;
  EXPECT_NE(drawn.find("Win:pyrealsandachanceatgear."), std::string::npos) << drawn;
}

}  // namespace
}  // namespace ve
