/*
 * Checks what the Run constructor derives from GameConfig and RunSetup. That includes the starting
 * health, mana and stamina, the rng streams, the pool capacities, the starting ability levels and
 * cooldowns, and the tier roster. It also covers lifestone and chest state and, in pit bouts,
 * where the clone is placed. The roster and the streams depend only on the setup, including its
 * seed.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "tests/run/run_fixtures.hpp"

namespace ve {
namespace {

using test::RunWorld;
using test::smallRules;

RunSetup statsSetup() {
  RunSetup s;
  s.stats.attributes = {10.0f, 40.0f, 10.0f, 55.0f, 20.0f, 30.0f};  // Str End Coo Qui Foc Self
  s.bonuses.maxHealth = 5.0f;
  s.bonuses.maxMana = 7.0f;
  return s;
}

// Health is 50 + Endurance 40 + bonus 5 = 95, mana is 50 + Self 30 + bonus 7 = 87, and stamina is
// 40 + Endurance 40 = 80. The move speed works out to 6.7 × 1.03.
TEST(RunConstruction, StartingValuesFromStatsAndRules) {
  GameConfig rules = smallRules();
  RunWorld w(rules, statsSetup());
  const ve::Run& r = *w.run;
  EXPECT_FLOAT_EQ(r.health, 50.0f + 40.0f + 5.0f);
  EXPECT_FLOAT_EQ(r.mana, 50.0f + 30.0f + 7.0f);
  EXPECT_FLOAT_EQ(r.stamina, 40.0f + 40.0f);
  EXPECT_FLOAT_EQ(w.sim().moveSpeed, 6.7f * (1.0f + 25.0f * 0.012f * 0.1f));
  EXPECT_EQ(r.rng, seedStream(1, 0));
  EXPECT_EQ(r.blessingRng, seedStream(1, 0x5EED11F3));
  EXPECT_EQ(r.state, kRunPlaying);
  EXPECT_EQ(r.projectiles.size(), 0u);
  // The pools reserve their maximum sizes up front.
  EXPECT_GE(r.projectiles.x.capacity(), kMaxProjectiles);
  EXPECT_GE(r.gems.x.capacity(), kMaxGems);
}

// Skill 7 at 10 ranks gives speed 10 × 0.01 = 0.1 and defense 10 × 0.02 = 0.2, while skill 8 has
// no ranks and adds nothing. The buff holds powerup 0 with a count of 3, giving 3 × 0.1 = 0.3.
// baseMoveSpeed(false) adds only the skill bonus (×1.1), and baseMoveSpeed(true) also adds the
// buffs (×1.4).
TEST(RunConstruction, RunSkillAndBuffBonuses) {
  GameConfig rules = smallRules();
  PowerupDef haste;
  haste.effect = "speed";
  haste.amount = 0.1f;
  rules.lifestone.powerups = {haste};
  ProgressionRules progression;
  progression.runSkills = {{7, "speed", 0.01f}, {8, "speed", 0.5f}, {7, "defense", 0.02f}};
  RunSetup setup = statsSetup();
  setup.rules = &progression;
  setup.stats.skillRanks = {{7, 10.0f}};
  RunWorld w(rules, setup);
  ve::Run& r = *w.run;
  EXPECT_FLOAT_EQ(r.runSkillBonus("speed"), 0.1f);  // skill 8 has no ranks
  EXPECT_FLOAT_EQ(r.runSkillBonus("defense"), 0.2f);
  r.buffs = {{0, 5.0f, 3}};
  EXPECT_FLOAT_EQ(r.buffBonus("speed"), 0.3f);
  const float quick = 6.7f * (1.0f + 25.0f * 0.012f * 0.1f);
  EXPECT_FLOAT_EQ(r.baseMoveSpeed(false), quick * 1.1f);
  EXPECT_FLOAT_EQ(r.baseMoveSpeed(true), quick * 1.4f);
}

TEST(RunConstruction, StartingAbilitiesFollowTheLoadout) {
  GameConfig rules = smallRules();
  AbilityDef bolt, sword, bow, heal;
  bolt.startUnlocked = true;
  sword.schoolWar = false, sword.schoolMelee = true;
  bow.schoolWar = false, bow.schoolMissile = true;
  heal.schoolWar = false;  // life magic, not unlocked at the start
  rules.abilities = {bolt, sword, bow, heal};
  RunSetup setup;
  setup.loadout.meleeUsable = true;
  RunWorld w(rules, setup);
  EXPECT_EQ(w.run->abilityLevels, (std::vector<int32_t>{1, 1, 0, 0}));
  EXPECT_EQ(w.run->cooldowns, (std::vector<float>(4, 0.5f)));
}

// Each tier gets a row of three creatures, with tier 0 a shuffle of group 0. Tiers past the last
// group reuse it, and a one-creature group repeats that creature across the row. giantSpawned
// holds one flag per mini-boss time.
TEST(RunConstruction, RosterRowsComeFromTheTierGroups) {
  GameConfig rules = smallRules();
  rules.tiers.groups = {{{100, 101, 102}, 1.0f, 1.0f}, {{101}, 2.0f, 2.0f}};
  rules.miniBoss.atSeconds = {10.0f, 20.0f};
  RunWorld w(rules, RunSetup{});
  const ve::Run& r = *w.run;
  ASSERT_EQ(r.rosterValid, 1);
  std::vector<int32_t> row0(r.roster[0].begin(), r.roster[0].end());
  std::sort(row0.begin(), row0.end());
  EXPECT_EQ(row0, (std::vector<int32_t>{100, 101, 102}));  // a shuffle of the group
  // Two groups: tiers 1 and 2 both use the second; one entry fills a row three times.
  EXPECT_EQ(r.roster[1], (std::array<int32_t, 3>{101, 101, 101}));
  EXPECT_EQ(r.roster[2], (std::array<int32_t, 3>{101, 101, 101}));
  EXPECT_EQ(r.giantSpawned, (std::vector<uint8_t>{0, 0}));
}

// Tier 0 fills its row with the one creature it knows, 100. Tier 1 knows none of its creatures and
// stays zero, and the roster is marked invalid.
TEST(RunConstruction, UnknownTierCreaturesInvalidateTheRoster) {
  GameConfig rules = smallRules();
  rules.tiers.groups = {{{100, 555}, 1.0f, 1.0f}, {{777, 888}, 1.0f, 1.0f}};
  RunWorld w(rules, RunSetup{});
  const ve::Run& r = *w.run;
  EXPECT_EQ(r.rosterValid, 0);
  EXPECT_EQ(r.roster[0], (std::array<int32_t, 3>{100, 100, 100}));  // the earlier tier stays filled
  EXPECT_EQ(r.roster[1], (std::array<int32_t, 3>{0, 0, 0}));
  EXPECT_EQ(r.giantSpawned.size(), rules.miniBoss.atSeconds.size());
}

// With no groups, or in stands, no roster is built. Without groups there are no giant flags
// either.
TEST(RunConstruction, NoRosterInBoutsAndStandsOrWithoutGroups) {
  GameConfig rules = smallRules();
  RunSetup setup;
  RunWorld none(rules, setup);
  EXPECT_EQ(none.run->rosterValid, 0);
  EXPECT_TRUE(none.run->giantSpawned.empty());
  rules.tiers.groups = {{{100}, 1.0f, 1.0f}};
  setup.stands = 1;
  RunWorld stands(rules, setup);
  EXPECT_EQ(stands.run->rosterValid, 0);
}

// The same seed gives the same roster and rng, and across seeds 1 to 6 at least two different
// shuffles of tier 0 appear.
TEST(RunConstruction, SameSetupSameRosterAndStreams) {
  GameConfig rules = smallRules();
  rules.tiers.groups = {{{100, 101, 102}, 1.0f, 1.0f}};
  rules.creatures.push_back(test::creature(103, "Banderling", 5.0f, 1, 1.0f));
  rules.tiers.groups[0].creatures.push_back(103);
  std::set<std::array<int32_t, 3>> rows;
  for (uint64_t seed = 1; seed <= 6; ++seed) {
    RunSetup setup;
    setup.seed = seed;
    RunWorld a(rules, setup), b(rules, setup);
    EXPECT_EQ(a.run->roster, b.run->roster);
    EXPECT_EQ(a.run->rng, b.run->rng);
    rows.insert(a.run->roster[0]);
  }
  EXPECT_GT(rows.size(), 1u);  // the seed changes the shuffle
}

// Lifestones keep their positions with the rest of their state zeroed. Each chest gets one
// unopened flag.
TEST(RunConstruction, LifestonesAndChestsFromTheSetup) {
  RunSetup setup;
  setup.lifestones = {{3.0f, 4.0f}, {-1.0f, 2.0f}};
  setup.chests = {{1.0f, 1.0f}, {2.0f, 2.0f}, {3.0f, 3.0f}};
  RunWorld w(smallRules(), setup);
  ASSERT_EQ(w.run->lifestones.size(), 2u);
  EXPECT_EQ(w.run->lifestones[1], (LifestoneState{-1.0f, 2.0f, 0.0f, 0.0f, 0.0f, 0}));
  EXPECT_EQ(w.run->chestOpened, (std::vector<uint8_t>(3, 0)));
}

// A health scale of 10 and Endurance 20 put the player's health at (50 + 20) × 10 = 700.
RunSetup arenaBoutSetup(P2 centre) {
  RunSetup s;
  s.pitBout = 1;
  s.arenaCentre = centre;
  s.pit.healthScale = 10.0f;
  s.startLevel = 7;
  s.cloneModelSlot = 3;
  s.stats.attributes[kEndurance] = 20.0f;
  return s;
}

// The player is 10 m from the centre at (50, 40). The clone enters 9 m past the centre on the
// opposite side, at z = 31, as kind 4 with the clone flag and model slot 3. Its contact timer of
// 1e9 keeps it from ever touching the player.
TEST(RunConstruction, PitBoutPlacesTheCloneOppositeThePlayer) {
  GameConfig rules = smallRules();
  // The test world's player stands on (50, 50).
  RunWorld w(rules, arenaBoutSetup({50.0f, 40.0f}));
  const ve::Run& r = *w.run;
  ASSERT_EQ(w.sim().enemies.size(), 1u);
  const auto& e = w.sim().enemies;
  EXPECT_NEAR(e.x[0], 50.0f, 1e-4f);
  EXPECT_NEAR(e.z[0], 31.0f, 1e-4f);
  EXPECT_EQ(e.kind[0], 4);
  EXPECT_EQ(e.flags[0], kFlagClone);
  EXPECT_EQ(e.animIndex[0], 3);
  EXPECT_FLOAT_EQ(e.contactTimer[0], 1e9f);
  EXPECT_FLOAT_EQ(e.health[0], r.cloneMaxHealth);
  EXPECT_EQ(r.cloneEntity, static_cast<int32_t>(e.entity[0]));
  EXPECT_EQ(r.cloneAlive, 1);
  EXPECT_FLOAT_EQ(r.cloneDecisionTimer, 0.5f);
  EXPECT_EQ(r.level, 7);
  EXPECT_FLOAT_EQ(r.health, (50.0f + 20.0f) * 10.0f);
  EXPECT_EQ(r.rosterValid, 0);
}

// A player on the centre gives no direction, so the clone goes 9 m along +x to (59, 50).
TEST(RunConstruction, CloneOnTheCentreGoesAlongPlusX) {
  RunWorld w(smallRules(), arenaBoutSetup({50.0f, 50.0f}));
  EXPECT_NEAR(w.sim().enemies.x[0], 59.0f, 1e-4f);
  EXPECT_NEAR(w.sim().enemies.z[0], 50.0f, 1e-4f);
}

// The setup's ability levels are used only when there is one per ability; otherwise the usual
// starting levels apply. The clone's cooldowns start at 1 s each.
TEST(RunConstruction, BoutAbilityLevelsOnlyWhenTheyFit) {
  GameConfig rules = smallRules();
  AbilityDef bolt;
  bolt.startUnlocked = true;
  rules.abilities = {bolt, AbilityDef{}};
  RunSetup setup = arenaBoutSetup({0.0f, 0.0f});
  setup.abilityLevels = {3};
  RunWorld wrong(rules, setup);
  EXPECT_EQ(wrong.run->abilityLevels, (std::vector<int32_t>{1, 0}));
  setup.abilityLevels = {3, 2};
  RunWorld right(rules, setup);
  EXPECT_EQ(right.run->abilityLevels, (std::vector<int32_t>{3, 2}));
  EXPECT_EQ(right.run->cloneCooldowns, (std::vector<float>{1.0f, 1.0f}));
}

}  // namespace
}  // namespace ve
