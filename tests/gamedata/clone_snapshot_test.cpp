/*
 * Checks the conversions between a CharacterRecord and a CloneSnapshot, and the ids snapshots are
 * stored under. makeCloneSnapshot copies identity and derived stats and turns per-row ability
 * levels into keyed abilities. characterToCloneSnapshot builds a level-1 snapshot whose starting
 * abilities depend on the war and life skills and the equipped weapon. snapshotToCharacterRecord
 * and snapshotStats go back the other way, and snapshotAbilityLevels maps keyed abilities onto the
 * rows of a GameConfig by key.
 */
#include "gamedata/clone_snapshot.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

#include "tests/gamedata/character_fixtures.hpp"

namespace ve {
namespace {

using test::makeAbility;
using test::makeItem;
using test::sampleCharacter;

// The order of the rows fixes the index of each level: strike 0, shoot 1, bolt 2, heal 3, ring 4.
// Only bolt and heal are passed true.
std::vector<AbilityDef> abilityRows() {
  return {makeAbility("strike", "melee"), makeAbility("shoot", "missile"), makeAbility("bolt", "war", true),
          makeAbility("heal", "life", true), makeAbility("ring", "war")};
}

TEST(MakeCloneSnapshot, CopiesIdentityStatsAndLevels) {
  CharacterRecord r = sampleCharacter();
  r.itemLevels = {{300, 4}, {0, 9}, {7, 2}};
  r.equipped = {300, 0, 0, 0, 0, 0, 0, 7, 0};
  DerivedStats stats;
  stats.attributes = {1, 2, 3, 4, 5, 6};
  stats.skillRanks = {{6, 10.0f}};
  stats.warRanks = 15.0f;
  stats.lifeRanks = 5.0f;
  // {2, 0, 1} gives one level per row by index: strike 2, shoot 0, bolt 1. A zero level is dropped
  // and rows past the end of the vector get none, which yields {strike 2, bolt 1}. The 9 is the
  // snapshot's level.
  CloneSnapshot s = makeCloneSnapshot("a17", r, stats, {2, 0, 1}, 9, abilityRows());
  EXPECT_EQ(s.schemaVersion, 2);
  // The character id, 2^53 + 1, must appear in full in the text; a double could not hold it
  // exactly.
  EXPECT_EQ(s.id, "a17:9007199254740993");
  EXPECT_EQ(s.playerId, "a17");
  EXPECT_EQ(s.characterId, r.id);
  EXPECT_EQ(s.name, r.name);
  EXPECT_EQ(s.className, r.className);
  EXPECT_EQ(s.level, 9);
  EXPECT_EQ(s.attributes, stats.attributes);
  EXPECT_EQ(s.attributeUnlocked, r.attributeUnlocked);
  EXPECT_EQ(s.skills, r.skills);
  EXPECT_EQ(s.skillRanks, stats.skillRanks);
  EXPECT_EQ(s.warRanks, 15.0f);
  EXPECT_EQ(s.lifeRanks, 5.0f);
  EXPECT_EQ(s.abilities, (std::vector<SnapshotAbility>{{"strike", 2}, {"bolt", 1}}));
  EXPECT_EQ(s.equipped, r.equipped);
  // Slot 1 is empty: the map's entry for wcid 0 gives it nothing.
  EXPECT_EQ(s.itemLevels, (std::array<int32_t, 9>{4, 0, 0, 0, 0, 0, 0, 2, 0}));
  EXPECT_EQ(s.wins + s.losses, 0);
  EXPECT_FALSE(s.bot);

  // An empty level list yields no abilities, and levels beyond the last row are ignored.
  EXPECT_TRUE(makeCloneSnapshot("p", r, stats, {}, 1, abilityRows()).abilities.empty());
  EXPECT_EQ(
      makeCloneSnapshot("p", r, stats, {1, 1, 1, 1, 1, 1, 1}, 1, {makeAbility("a", "war")}).abilities.size(),
      1u);
}

// The id a player's snapshot is stored under is the id the board leaves out as the player's own
// and the service's clone list excludes: one form for all of them.
TEST(CloneId, OwnerColonCharacterForPlayersTheLocalBuildAndOffline) {
  EXPECT_EQ(accountPlayerId(7), "a7");
  EXPECT_EQ(accountPlayerId(-2), "a-2");
  const struct {
    std::string_view owner;
    int64_t character;
    const char* id;
  } cases[] = {{"a7", 42, "a7:42"}, {"local", 42, "local:42"}, {"", 42, ":42"}, {"a0", -3, "a0:-3"},
               {"a9223372036854775807", INT64_MIN, "a9223372036854775807:-9223372036854775808"}};
  // The owner text is used as given, even when empty, and joined to the decimal character id with
  // a colon.
  for (const auto& c : cases) EXPECT_EQ(cloneId(c.owner, c.character), c.id) << c.owner;
  // The numeric overload matches the text form built through accountPlayerId, even at the int64
  // limits.
  EXPECT_EQ(cloneId(INT64_MAX, INT64_MIN), "a9223372036854775807:-9223372036854775808");

  CharacterRecord r = sampleCharacter();
  r.id = 42;
  const CloneSnapshot snapshot = makeCloneSnapshot(accountPlayerId(7), r, DerivedStats{}, {}, 1, {});
  EXPECT_EQ(snapshot.id, cloneId(7, 42));
  EXPECT_EQ(snapshot.playerId, "a7");
}

TEST(EquippedItemLevels, PerSlotFromTheOwnedItems) {
  CharacterRecord r;
  r.equipped = {300, 0, 7, 0, 0, 0, 0, 8, 300};
  r.itemLevels = {{300, 4}, {0, 9}, {7, 2}};  // 8 has no level; a level for id 0 fills no empty slot
  // Each slot takes the level the map holds for its item. Item 300 sits in two slots, so both get
  // 4, and item 8 has no entry, so its slot gets 0.
  const std::array<int32_t, 9> expected = {4, 0, 2, 0, 0, 0, 0, 0, 4};
  EXPECT_EQ(equippedItemLevels(r), expected);
}

TEST(CharacterToCloneSnapshot, StartingAbilitiesFollowTheLoadout) {
  ProgressionRules rules;
  ItemDef bow = makeItem(40, EquipSlot::Weapon);
  bow.missile = true;
  rules.items = {bow};
  struct Case {
    uint8_t war;
    uint8_t life;
    uint32_t weapon;
    std::vector<SnapshotAbility> abilities;
  };
  // In these cases a bow gives shoot and no weapon gives strike, but strike does not appear beside
  // bolt. A war state of 1 or 2 adds bolt, and a life state of 1 adds heal.
  const Case cases[] = {
      {1, 1, 0, {{"bolt", 1}, {"heal", 1}}},
      {0, 1, 0, {{"strike", 1}, {"heal", 1}}},
      {0, 0, 40, {{"shoot", 1}}},
      {2, 0, 40, {{"shoot", 1}, {"bolt", 1}}},
  };
  for (const Case& c : cases) {
    CharacterRecord r;
    r.id = 5;
    r.skills = {{rules.magicSkills.war, c.war}, {rules.magicSkills.life, c.life}};
    r.equipped[0] = c.weapon;
    r.attributes = {100, 100, 100, 100, 100, 100};
    r.attributeUnlocked = {1, 0, 0, 0, 0, 0};
    CloneSnapshot s = characterToCloneSnapshot("a1", r, abilityRows(), rules);
    EXPECT_EQ(s.abilities, c.abilities) << int(c.war) << int(c.life) << c.weapon;
    EXPECT_EQ(s.level, 1);
    EXPECT_EQ(s.id, "a1:5");
    // Only the first attribute is unlocked and keeps its 100. The five locked ones come out as 10
    // rather than the record's 100.
    EXPECT_EQ(s.attributes, (std::array<float, 6>{100, 10, 10, 10, 10, 10}));
  }
}

TEST(SnapshotToCharacterRecord, LookAndEquipmentOnly) {
  CloneSnapshot s;
  s.name = "N";
  s.heritage = "H";
  s.className = "C";
  s.gender = 1;
  s.characterId = 77;
  s.attributes = {11, 12, 13, 14, 15, 16};
  s.attributeUnlocked = {1, 1, 0, 0, 0, 0};
  s.skills = {{34, 2}};
  s.equipped = {5, 0, 6, 0, 0, 0, 0, 0, 0};
  s.itemLevels = {3, 4, 0, 0, 0, 0, 0, 0, 0};
  s.wins = 4;
  CharacterRecord r = snapshotToCharacterRecord(s);
  CharacterRecord expected;
  expected.name = "N";
  expected.heritage = "H";
  expected.className = "C";
  expected.gender = 1;
  expected.attributes = s.attributes;
  expected.attributeUnlocked = s.attributeUnlocked;
  expected.skills = s.skills;
  expected.equipped = s.equipped;
  // collection holds the nonzero equipped ids. Slot 1's level 4 is dropped because that slot is
  // empty, and item 6 at level 0 gets no entry. characterId and wins are not carried over.
  expected.collection = {5, 6};
  expected.itemLevels = {{5, 3}};
  EXPECT_EQ(r, expected);
}

TEST(SnapshotStats, SnapshotValuesOverTheDerivedOnes) {
  ProgressionRules rules;
  CloneSnapshot s;
  s.attributes = {1, 2, 3, 4, 5, 6};  // all locked: derivation alone would give 10s
  s.skills = {{rules.magicSkills.war, 0}, {rules.magicSkills.life, 2}};
  s.skillRanks = {{6, 20.0f}};
  s.warRanks = 3.0f;
  s.lifeRanks = 4.0f;
  DerivedStats d = snapshotStats(s, rules);
  EXPECT_EQ(d.attributes, s.attributes);
  EXPECT_EQ(d.skillRanks, s.skillRanks);
  EXPECT_EQ(d.warRanks, 3.0f);
  EXPECT_EQ(d.lifeRanks, 4.0f);
  // Skill state 0 leaves war neither trained nor specialized, while state 2 sets both flags for
  // life.
  EXPECT_FALSE(d.warTrained || d.warSpecialized);
  EXPECT_TRUE(d.lifeTrained && d.lifeSpecialized);
}

TEST(SnapshotAbilityLevels, ByKeyWithUnknownKeysIgnored) {
  GameConfig config;
  config.abilities = abilityRows();
  config.abilities.push_back(makeAbility("bolt", "war"));  // a repeated key: the first row gets the level
  CloneSnapshot s;
  s.abilities = {{"ring", 4}, {"nothing", 9}, {"bolt", 2}, {"ring", 5}};
  // There is one level per config row. "nothing" matches no row, and the later "ring" entry (5)
  // replaces the earlier one. Of the two bolt rows, only the first, at index 2, gets its level.
  EXPECT_EQ(snapshotAbilityLevels(s, config), (std::vector<int32_t>{0, 0, 2, 0, 5, 0}));
}

}  // namespace
}  // namespace ve
