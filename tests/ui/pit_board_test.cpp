/*
 * Tests the pit board's parts. A character's own level is read from its kept build, and is 1 when
 * there is none or it cannot be read. The board is ordered from a clone list with the own clone
 * left out, and a cache rebuilds it only when its key changes. Each row's name, record and build
 * text is checked.
 */
#include "ui/pit/pit_board.hpp"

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
  // Text that is not JSON gives no usable build, so the level stays 1.
  c.lastBuild = readKeptBuild("not json");
  EXPECT_EQ(ownPitLevel(c), 1);
  CloneSnapshot build;
  build.level = 10;
  build.id = "a1:2";
  c.lastBuild = readKeptBuild(cloneSnapshotToJson(build));
  EXPECT_EQ(ownPitLevel(c), 10);
}

TEST(PitBoardTest, BandThenPlayersThenLevelStable) {
  const std::vector<CloneSnapshot> list = {
      clone("bot13", 13, true),  clone("p8", 8, false),   clone("p14", 14, false), clone("bot7", 7, true),
      clone("p10a", 10, false),  clone("p10b", 10, false), clone("self", 10, false), clone("bot2", 2, true),
      clone("p20", 20, false),
  };
  const auto board = pitBoardOrder(list, 10, "self");
  // The band is own level ±3, here 7..13, and band clones come first. Within the band and outside
  // it, players precede bots, higher levels come first, and equal levels keep list order: p10a
  // before p10b. "self" is left out.
  EXPECT_EQ(ids(board), (std::vector<std::string>{"p10a", "p10b", "p8", "bot13", "bot7", "p20", "p14", "bot2"}));
  EXPECT_TRUE(inLevelBand(clone("x", 7, false), 10));
  EXPECT_TRUE(inLevelBand(clone("x", 13, false), 10));
  EXPECT_FALSE(inLevelBand(clone("x", 14, false), 10));
  EXPECT_FALSE(inLevelBand(clone("x", 6, false), 10));
}

// The board is worked out once and kept while its list, own level and own clone id stay: a
// frame that shows it again sorts and copies nothing.
TEST(PitBoardTest, TheBoardIsKeptUntilItsKeyChanges) {
  std::vector<CloneSnapshot> list = {clone("far", 20, false), clone("self", 10, false),
                                     clone("near", 9, false)};
  // Only the address is used, as the key's mark of which list the board was built from.
  const int marker = 0;  // where the list lives
  PitBoardCache cache;
  PitBoardKey key{.list = &marker, .listVersion = 1, .ownLevel = 10, .ownCloneId = "self"};
  const PitBoard& board = cache.board(list, key);
  EXPECT_EQ(ids(board.rows), (std::vector<std::string>{"near", "far"}));
  EXPECT_EQ(board.ownLevel, 10);
  EXPECT_EQ(board.ownCloneId, "self");

  list.push_back(clone("late", 10, false));  // the same version: not looked at again
  // The key, not the list's contents, decides: an unchanged key returns the same board with the
  // late clone unseen.
  EXPECT_EQ(&cache.board(list, key), &board);
  EXPECT_EQ(ids(board.rows), (std::vector<std::string>{"near", "far"}));

  key.listVersion = 2;  // a new list
  EXPECT_EQ(ids(cache.board(list, key).rows), (std::vector<std::string>{"late", "near", "far"}));
  key.ownLevel = 20;  // a new build: another band
  // Level 20 gives a band of 17..23, so "far" moves to the front.
  EXPECT_EQ(ids(cache.board(list, key).rows), (std::vector<std::string>{"far", "late", "near"}));
  EXPECT_EQ(cache.board(list, key).ownLevel, 20);
  key.ownCloneId = "far";  // another character
  // "far" is now the own clone and is left out. The two level-10 clones keep list order, so "self"
  // comes before "late".
  EXPECT_EQ(ids(cache.board(list, key).rows), (std::vector<std::string>{"self", "late", "near"}));
  const int other = 0;
  key.list = &other;  // another list, at version 2 too
  // Another list address rebuilds the board, here from an empty list.
  EXPECT_TRUE(cache.board({}, key).rows.empty());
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
  // The suffix is added only when the clone's playerId equals the given id.
  EXPECT_EQ(pitRowName(s, "a7"), "Ann   [your character]");
  EXPECT_EQ(pitRowName(s, "a8"), "Ann");
  EXPECT_EQ(pitRowName(s, ""), "Ann");
  s.bot = true;
  // A bot gets its own suffix even when the ids match.
  EXPECT_EQ(pitRowName(s, "a7"), "Ann   [bot filler]");
  EXPECT_EQ(pitRowRecord(s), "Aluvian War Mage   |   won 4, lost 2");
  // Only the first four abilities are shown. "3 items" counts the nonzero equipped entries: 1, 3
  // and 9. The spec names the skills whose second value is 2; 50 has no table entry and is left
  // out.
  EXPECT_EQ(pitRowBuild(s, skills, nullptr, nullptr),
            "bolt 3, arc 1, nova 2, heal 1   |   3 items   |   spec: Run, War Magic");
  s.abilities.clear();
  s.skills.clear();
  EXPECT_EQ(pitRowBuild(s, skills, nullptr, nullptr), "   |   3 items   |   spec: -");
  s.name = std::string(300, 'n');
  // A 300-byte name is cut to 159 bytes.
  EXPECT_EQ(pitRowName(s, "").size(), 159u);
  // Cut with characters whole: 79 two-byte characters, the 80th would need byte 160.
  std::string accents;
  for (int i = 0; i < 100; ++i) accents += "\xC3\xA9";
  s.name = accents;
  EXPECT_EQ(pitRowName(s, ""), accents.substr(0, 158));
}

TEST(PitBoardTest, AbilitiesShowTheirNamesWhereOneExists) {
  GameConfig config;
  const auto ability = [&](const char* key, std::vector<uint32_t> spells, bool melee, bool missile) {
    AbilityDef def;
    def.key = key;
    def.spells = std::move(spells);
    def.schoolMelee = melee;
    def.schoolMissile = missile;
    config.abilities.push_back(def);
  };
  // A spell ability is named by a spell from its list chosen by rank: rank 1 gives "Flame Bolt I"
  // and rank 3 gives the last, "Flame Bolt II". Melee and missile schools show "Strike" and
  // "Archery".
  ability("flameBolt", {27, 81}, false, false);
  ability("strike", {}, true, false);
  ability("arrowVolley", {}, false, true);
  ability("unnamed", {99}, false, false);
  std::unordered_map<uint32_t, SpellTableEntry> spells;
  spells[27].name = "Flame Bolt I";
  spells[81].name = "Flame Bolt II";
  CloneSnapshot s = clone("c", 5, true);
  s.abilities = {{"flameBolt", 3}, {"strike", 2}, {"arrowVolley", 1}, {"unnamed", 4}};
  EXPECT_EQ(pitRowBuild(s, {}, &config, &spells),
            "Flame Bolt II 3, Strike 2, Archery 1, unnamed 4   |   0 items   |   spec: -");
  s.abilities = {{"flameBolt", 1}, {"gone", 2}};
  // A key missing from the config, or whose spell has no name, is shown as the key itself.
  EXPECT_EQ(pitRowBuild(s, {}, &config, &spells), "Flame Bolt I 1, gone 2   |   0 items   |   spec: -");
}

}  // namespace
}  // namespace ve
