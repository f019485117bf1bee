#include "ui/pit_board.hpp"

#include <gtest/gtest.h>

#include "tests/ui/hub_fixture.hpp"

#include "gamedata/clone_snapshot_json.hpp"

namespace ve {
namespace {

using test::runSkill;
using test::skillEntry;

CloneSnapshot clone(const char* id, int32_t level, bool bot) {
  CloneSnapshot s;
  s.id = id;
  s.name = id;
  s.level = level;
  s.bot = bot;
  return s;
}

std::vector<std::string> ids(const std::vector<CloneSnapshot>& board) {
  std::vector<std::string> out;
  for (const CloneSnapshot& s : board) out.push_back(s.id);
  return out;
}

TEST(PitBoardTest, OwnLevelFromTheKeptBuild) {
  CharacterRecord c;
  EXPECT_EQ(ownPitLevel(c), 1);
  c.lastBuild = "not json";
  EXPECT_EQ(ownPitLevel(c), 1);
  CloneSnapshot build;
  build.level = 10;
  build.id = "a1:2";
  c.lastBuild = cloneSnapshotToJson(build);
  EXPECT_EQ(ownPitLevel(c), 10);
}

TEST(PitBoardTest, BandThenPlayersThenLevelStable) {
  const std::vector<CloneSnapshot> list = {
      clone("bot13", 13, true),  clone("p8", 8, false),   clone("p14", 14, false), clone("bot7", 7, true),
      clone("p10a", 10, false),  clone("p10b", 10, false), clone("self", 10, false), clone("bot2", 2, true),
      clone("p20", 20, false),
  };
  const auto board = pitBoardOrder(list, 10, "self");
  EXPECT_EQ(ids(board), (std::vector<std::string>{"p10a", "p10b", "p8", "bot13", "bot7", "p20", "p14", "bot2"}));
  EXPECT_TRUE(inLevelBand(clone("x", 7, false), 10));
  EXPECT_TRUE(inLevelBand(clone("x", 13, false), 10));
  EXPECT_FALSE(inLevelBand(clone("x", 14, false), 10));
  EXPECT_FALSE(inLevelBand(clone("x", 6, false), 10));
}

TEST(PitBoardTest, RowLines) {
  CloneSnapshot s = clone("a7:3", 5, false);
  s.name = "Ann";
  s.playerId = "a7";
  s.heritage = "Aluvian";
  s.className = "War Mage";
  s.wins = 4;
  s.losses = 2;
  s.abilities = {{"bolt", 3}, {"arc", 1}, {"nova", 2}, {"heal", 1}, {"ward", 5}};
  s.equipped = {1, 0, 3, 0, 0, 0, 0, 0, 9};
  s.skills = {{34, 2}, {6, 1}, {12, 2}, {50, 2}};
  std::vector<SkillTableEntry> skills(3);
  skills[0] = skillEntry(12, "Run");
  skills[1] = skillEntry(34, "War Magic");
  skills[2] = skillEntry(6, "Melee");
  EXPECT_EQ(pitRowName(s, "a7"), "Ann   [your character]");
  EXPECT_EQ(pitRowName(s, "a8"), "Ann");
  EXPECT_EQ(pitRowName(s, ""), "Ann");
  s.bot = true;
  EXPECT_EQ(pitRowName(s, "a7"), "Ann   [bot filler]");
  EXPECT_EQ(pitRowRecord(s), "Aluvian War Mage   |   won 4, lost 2");
  EXPECT_EQ(pitRowBuild(s, skills), "bolt 3, arc 1, nova 2, heal 1   |   3 items   |   spec: Run, War Magic");
  s.abilities.clear();
  s.skills.clear();
  EXPECT_EQ(pitRowBuild(s, skills), "   |   3 items   |   spec: -");
  s.name = std::string(300, 'n');
  EXPECT_EQ(pitRowName(s, "").size(), 159u);
}

}  // namespace
}  // namespace ve
