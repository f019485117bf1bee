// What the Pit screens say: titles by link state, the queue window, announcements, reports
// and the opponent board's order.
#include "ui/pit/pit_texts.hpp"

#include <gtest/gtest.h>


namespace ve {
namespace {

TEST(PitTexts, TitleByLinkState) {
  EXPECT_EQ(pitStandsTitle(false, LinkState::Connected, 3, ""), "The Pit - offline test mode");
  EXPECT_EQ(pitStandsTitle(true, LinkState::Connected, 0, ""), "The Pit - 0 other players in the stands");
  EXPECT_EQ(pitStandsTitle(true, LinkState::Connected, 1, ""), "The Pit - 1 other player in the stands");
  EXPECT_EQ(pitStandsTitle(true, LinkState::Connected, 2, ""), "The Pit - 2 other players in the stands");
  EXPECT_EQ(pitStandsTitle(true, LinkState::Failed, 0, "lost contact with the game server"),
            "The Pit - lost contact with the game server");
  for (LinkState state : {LinkState::Idle, LinkState::Requesting, LinkState::Connecting})
    EXPECT_EQ(pitStandsTitle(true, state, 4, "old"), "The Pit - joining...");
  // An error text from outside is shown as written, never read as a format.
  EXPECT_EQ(pitStandsTitle(true, LinkState::Failed, 0, "%s%n%d"), "The Pit - %s%n%d");
}

TEST(PitTexts, Announcements) {
  EXPECT_EQ(boutStartMessage({1, 0, "", 0}), "Your bout begins!");
  EXPECT_EQ(boutStartMessage({1, 0, "", 1}), "Into the arena!");
  EXPECT_EQ(boutResultMessage({1, "Ann", "Bo"}), "Ann defeated Bo in the Pit");
  EXPECT_EQ(boutOutcomeMessage({1, 1, 250, 0, 0, "Bo"}), "Victory vs Bo: +250 pyreals");
  EXPECT_EQ(boutOutcomeMessage({1, 0, 40, 0, 0, "%s%n"}), "Defeat vs %s%n: +40 pyreals");
  EXPECT_EQ(pitResultLine(true, "Gorm", 7, 120), "Victory vs Gorm (level 7): +120 pyreals");
  EXPECT_EQ(pitResultLine(false, "%s%n", 2, 0), "Defeat vs %s%n (level 2): +0 pyreals");
  // The report line is cut at 199 characters.
  const std::string longName(300, 'n');
  const std::string line = pitResultLine(true, longName, 7, 120);
  EXPECT_EQ(line.size(), 199u);
  EXPECT_EQ(line, "Victory vs " + longName.substr(0, 199 - 11));
  EXPECT_EQ(boutOutcomeMessage({1, 1, 5, 0, 0, longName}).size(), 199u);
}

LobbyLink& linkWith(LobbyLink& link, std::vector<ChallengeQueueEntry> rows, uint16_t total) {
  link.queue = std::move(rows);
  link.queueTotal = total;
  return link;
}

// Names of other players are cut with their characters whole: "\xC3\xA9" is two bytes.
TEST(PitTexts, CutsKeepCharactersWhole) {
  const auto accents = [](int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += "\xC3\xA9";
    return text;
  };
  // 199 bytes: "Victory vs a" (12) and 93 whole characters (186); the 94th would need 188.
  EXPECT_EQ(boutOutcomeMessage({1, 1, 5, 0, 0, "a" + accents(150)}), "Victory vs a" + accents(93));
  EXPECT_EQ(pitResultLine(true, "a" + accents(150), 7, 120), "Victory vs a" + accents(93));
  EXPECT_EQ(pitStandsTitle(true, LinkState::Failed, 0, "x" + accents(150)), "The Pit - x" + accents(94));
  // 159 bytes of a queue line: "1. " and 78 whole characters (156).
  LobbyLink link;
  const QueueView view = pitQueueView(linkWith(link, {{1, 0, accents(150), "Bo"}}, 1), false);
  EXPECT_EQ(view.lines.at(0).text, "1. " + accents(78));
}

TEST(PitTexts, QueueLinesAndTheOwnPlace) {
  LobbyLink link;
  QueueView view = pitQueueView(linkWith(link, {}, 0), false);
  EXPECT_EQ(view.lines, (std::vector<QueueLine>{{"The arena is empty.", QueueTone::Muted}}));
  EXPECT_EQ(view.action, QueueAction::Challenge);
  EXPECT_FALSE(view.cursorHint);
  EXPECT_TRUE(pitQueueView(link, true).cursorHint);

  // The own waiting entry behind one fighting entry and two waiting ones has place 3.
  link.myEntry = 9;
  view = pitQueueView(linkWith(link,
                               {{1, 1, "Ann", "Bo"}, {4, 0, "Cy", "Di"}, {5, 0, "%s", "Ed"}, {9, 0, "Me", "Fy"}},
                               4),
                      true);
  EXPECT_EQ(view.lines, (std::vector<QueueLine>{{"Now fighting: Ann vs Bo", QueueTone::Gold},
                                                {"1. Cy vs Di", QueueTone::Plain},
                                                {"2. %s vs Ed", QueueTone::Plain},
                                                {"3. Me vs Fy", QueueTone::Plain}}));
  EXPECT_EQ(view.ownPlace, 3);
  EXPECT_EQ(view.status, (QueueLine{"You are #3 in line.", QueueTone::Plain}));
  EXPECT_EQ(view.action, QueueAction::Withdraw);
  EXPECT_FALSE(view.cursorHint);

  // Listed as fighting: no place.
  view = pitQueueView(linkWith(link, {{9, 1, "Me", "Fy"}}, 1), false);
  EXPECT_EQ(view.ownPlace, 0);
  EXPECT_EQ(view.status.text, "You are in line.");
}

TEST(PitTexts, QueueListedInPart) {
  LobbyLink link;
  std::vector<ChallengeQueueEntry> rows;
  for (uint32_t i = 1; i <= 12; ++i) rows.push_back({i, 0, "A", "B"});
  const QueueView view = pitQueueView(linkWith(link, rows, 15), false);
  ASSERT_EQ(view.lines.size(), 13u);
  EXPECT_EQ(view.lines.back(), (QueueLine{"...and 3 more", QueueTone::Muted}));
  EXPECT_EQ(view.lines[11].text, "12. A vs B");
}

TEST(PitTexts, OwnBoutStates) {
  LobbyLink link;
  link.notice = "%n third in line";
  link.inBout = true;
  link.startedEntry = 4;
  link.myEntry = 4;
  QueueView view = pitQueueView(link, false);
  EXPECT_EQ(view.status, (QueueLine{"You are fighting!", QueueTone::Gold}));
  EXPECT_EQ(view.action, QueueAction::None);
  EXPECT_EQ(view.notice, (QueueLine{"%n third in line", QueueTone::Warning}));

  link.inBout = false;
  EXPECT_EQ(pitQueueView(link, false).status.text, "Your bout is starting...");

  // After the outcome only the last bout's id is left: the player may challenge again.
  link.startedEntry = 0;
  link.myEntry = 0;
  link.myBout = 4;
  view = pitQueueView(link, false);
  EXPECT_EQ(view.status.text, "");
  EXPECT_EQ(view.action, QueueAction::Challenge);
}

}  // namespace
}  // namespace ve
