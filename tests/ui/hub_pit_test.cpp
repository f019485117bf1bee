// The hub's Pit tab, drawn in the headless Dear ImGui harness.
#include <gtest/gtest.h>

#include "tests/ui/hub_fixture.hpp"

namespace ve {
namespace {

class HubPitTest : public ::testing::Test, public test::HubFixture {
 protected:
  void SetUp() override {
    CharacterRecord c;
    c.id = 1;
    c.name = "Ann";
    roster = {c};
    hub.tab = 3;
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
  EXPECT_EQ(clickText("Challenge"), kHubChallenge);
  EXPECT_EQ(hub.pitOpponent.name, "Near");
  EXPECT_EQ(clickText("Enter the Pit lobby"), kHubEnterLobby);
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
  EXPECT_EQ(hub.pitListCharacterId, 1);
}

}  // namespace
}  // namespace ve
