/*
 * Checks what happens when enemies take damage and die: dying state, kill counts, xp gems, item
 * and token drops, and banners. It also checks the final boss's life: spawning, finding its row by
 * entity after removals, patterns, enrage and the portal it opens on death. In a pit bout the
 * clone's death decides the bout. Drops depend on the ProgressionRules the setup points to, and
 * chances of 0 or 1 make every roll certain.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/run/run_fixtures.hpp"

namespace ve {
namespace {

using test::quietRules;
using test::RunWorld;
using test::smallRules;

// Each enemy is worth 3 xp, so its normal gem has a value of 3.
uint32_t enemyAt(RunWorld& w, float x, float z, float health, uint8_t kind = 0, uint8_t flags = 0) {
  EnemySpawn s = test::spawnAt(x, z, 0.0f);
  s.health = health;
  s.kind = kind;
  s.flags = flags;
  s.xp = 3.0f;
  return w.sim().addEnemy(s);
}

// Only health the enemy still had is counted, so 4 + 6 = 10 of the 54 dealt. A hit of 0 changes
// nothing. The killing blow starts the 2.2 s dying linger, counts a kill and drops one gem at the
// enemy's position.
TEST(RunEnemyDeaths, DamageCountsOnlyWhatTheEnemyHad) {
  RunWorld w(quietRules(), RunSetup{});
  ve::Run& r = *w.run;
  const uint32_t i = enemyAt(w, 70.0f, 70.0f, 10.0f);
  r.damageEnemy(i, 4.0f);
  EXPECT_FLOAT_EQ(w.sim().enemies.health[i], 6.0f);
  EXPECT_FLOAT_EQ(w.sim().enemies.flash[i], 0.35f);
  r.damageEnemy(i, 0.0f);
  r.damageEnemy(i, 50.0f);
  EXPECT_FLOAT_EQ(r.damageDealt, 10.0f);
  EXPECT_EQ(w.sim().enemies.state[i], kEnemyDying);
  EXPECT_FLOAT_EQ(w.sim().enemies.stateTimer[i], 2.2f);
  EXPECT_EQ(r.kills, 1);
  ASSERT_EQ(r.gems.size(), 1u);
  EXPECT_EQ(r.gems.at(0), (GemRow{70.0f, 70.0f, 0.0f, 3.0f, 0.0f, 0, 0}));
  r.damageEnemy(i, 5.0f);  // dying: nothing more
  EXPECT_FLOAT_EQ(r.damageDealt, 10.0f);
  EXPECT_EQ(r.kills, 1);
}

// Progression rules whose catalogue and drop pool hold one item, a Silver Ring (777).
ProgressionRules ringCatalogue() {
  ProgressionRules progression;
  ItemDef ring;
  ring.wcid = 777;
  ring.name = "Silver Ring";
  progression.items = {ring};
  return progression;
}

RunSetup ringDrops(const ProgressionRules* progression) {
  RunSetup setup;
  setup.rules = progression;
  setup.dropPool = {777};
  return setup;
}

// A giant drops its normal gem plus four elite gems of 0.25 × 80 = 20 each, set 1.2 m out from
// where it died. It also takes one item from the drop pool.
TEST(RunEnemyDeaths, GiantDropsItemsAndFourEliteGems) {
  const ProgressionRules progression = ringCatalogue();
  RunWorld w(quietRules(), ringDrops(&progression));
  ve::Run& r = *w.run;
  const uint32_t i = enemyAt(w, 70.0f, 70.0f, 1.0f, 1, kFlagGiant);
  r.damageEnemy(i, 5.0f);
  EXPECT_EQ(r.gems.size(), 5u);
  EXPECT_FLOAT_EQ(r.gems.value[1], 0.25f * 80.0f);
  EXPECT_EQ(r.gems.elite[1], 1);
  EXPECT_NEAR(r.gems.x[1], 71.2f, 1e-4f);
  EXPECT_EQ(r.rewards.items, (std::vector<uint32_t>{777}));
  EXPECT_EQ(r.banner, "Found Silver Ring (mini-boss)");
}

// Each chance of 0 or 1 decides its drop outright. When several drops happen, the banner names the
// last one in the order item, skill token, specialization token.
TEST(RunEnemyDeaths, EliteRareDropsEachDrawOnce) {
  struct Case {
    float item, skill, specialization;
    size_t items;
    int32_t skillTokens, specTokens;
    const char* banner;
  };
  const Case cases[] = {
      {1, 1, 1, 1, 1, 1, "Rare drop: specialization token"},
      {0, 1, 0, 0, 1, 0, "Rare drop: skill unlock token"},
      {1, 0, 0, 1, 0, 0, "Found Silver Ring (elite)"},
      {0, 0, 0, 0, 0, 0, ""},
  };
  for (const Case& c : cases) {
    ProgressionRules progression = ringCatalogue();
    progression.drops.eliteItemChance = c.item;
    progression.drops.eliteSkillTokenChance = c.skill;
    progression.drops.eliteSpecializationChance = c.specialization;
    RunWorld w(quietRules(), ringDrops(&progression));
    ve::Run& r = *w.run;
    const uint32_t i = enemyAt(w, 70.0f, 70.0f, 1.0f, 0, kFlagElite);
    r.damageEnemy(i, 5.0f);
    EXPECT_EQ(r.rewards.items.size(), c.items) << c.banner;
    EXPECT_EQ(r.rewards.skillTokens, c.skillTokens) << c.banner;
    EXPECT_EQ(r.rewards.specTokens, c.specTokens) << c.banner;
    EXPECT_EQ(r.banner, c.banner);
  }
}

// Asking for 25 items yields 20. Pool ids 1 and 2 are not in the empty catalogue, so the banner
// gives no name.
TEST(RunEnemyDeaths, ItemsStopAtTwenty) {
  ProgressionRules progression;
  RunSetup setup;
  setup.rules = &progression;
  setup.dropPool = {1, 2};
  RunWorld w(quietRules(), setup);
  w.run->dropItems(25, "chest");
  EXPECT_EQ(w.run->rewards.items.size(), 20u);
  EXPECT_EQ(w.run->banner.rfind("Found an item (chest)", 0), 0u);
}

RunSetup bossSetup(const ProgressionRules* rules) {
  RunSetup setup;
  setup.bossModelSlot = 0;
  setup.rules = rules;
  return setup;
}

// Killing the boss opens the portal where it stood and pays the boss-kill tokens. The boss lingers
// 3 × 2.2 s and drops no gems.
TEST(RunEnemyDeaths, KillingTheBossOpensThePortalWhereItDied) {
  ProgressionRules progression;
  progression.tokens.bossKill.attribute = 2;
  progression.tokens.bossKill.skill = 3;
  RunWorld w(quietRules(), bossSetup(&progression));
  ve::Run& r = *w.run;
  r.spawnFinalBoss();
  const P2 at{w.sim().enemies.x[0], w.sim().enemies.z[0]};
  r.killBoss();
  EXPECT_EQ(r.bossActive, 0);
  EXPECT_EQ(r.portalOpen, 1);
  EXPECT_FLOAT_EQ(r.portal.x, at.x);
  EXPECT_FLOAT_EQ(r.portal.z, at.z);
  EXPECT_EQ(r.rewards.attributeTokens, 2);
  EXPECT_EQ(r.rewards.skillTokens, 3);
  EXPECT_FLOAT_EQ(w.sim().enemies.stateTimer[0], 3.0f * 2.2f);
  EXPECT_EQ(r.gems.size(), 0u);
}

// Removing the dead first row moves the boss to row 0. killBoss must find it by entity rather than
// by the old bossIndex.
TEST(RunEnemyDeaths, KillBossFollowsTheEntityAcrossRemovals) {
  RunWorld w(quietRules(), bossSetup(nullptr));
  ve::Run& r = *w.run;
  const uint32_t first = enemyAt(w, 10.0f, 10.0f, 1.0f);
  r.spawnFinalBoss();
  ASSERT_EQ(r.bossIndex, 1);
  r.damageEnemy(first, 5.0f);
  w.sim().enemies.stateTimer[first] = 0.0f;
  r.removeDeadEnemies();  // the boss moves into row 0
  r.killBoss();
  EXPECT_EQ(r.bossIndex, 0);
  EXPECT_EQ(r.portalOpen, 1);
  EXPECT_EQ(w.sim().enemies.state[0], kEnemyDying);
}

// After 2050 reuses of slot 0 its version passes 2048, so the boss's entity id reads negative as
// an int32. updateFinalBoss must still find the boss in row 0.
TEST(RunEnemyDeaths, ABossInAWellWornSlotIsStillFound) {
  RunWorld w(quietRules(), bossSetup(nullptr));
  ve::Run& r = *w.run;
  for (int i = 0; i < 2050; ++i) {  // slot 0's version passes 2048: the id's top bit is set
    enemyAt(w, 10.0f, 10.0f, 1.0f);
    w.sim().removeEnemy(0);
  }
  r.spawnFinalBoss();
  ASSERT_LT(r.bossEntity, 0);
  r.updateFinalBoss();
  EXPECT_EQ(r.bossActive, 1);
  EXPECT_EQ(r.bossIndex, 0);
  r.killBoss();
  EXPECT_EQ(r.portalOpen, 1);
}

// bossActive is set with no boss entity behind it, so killBoss finds nothing. It counts no kill
// and opens no portal.
TEST(RunEnemyDeaths, KillBossWithoutABossDoesNothing) {
  RunWorld w(quietRules(), bossSetup(nullptr));
  enemyAt(w, 10.0f, 10.0f, 1.0f);
  w.run->bossActive = 1;  // an entity that was never made
  w.run->bossIndex = 0;
  w.run->killBoss();
  EXPECT_EQ(w.run->kills, 0);
  EXPECT_EQ(w.run->portalOpen, 0);
}

// The bout's clone is row 0. Its death wins a bout that is still playing, leaves a dying run dying
// and drops no gems.
TEST(RunEnemyDeaths, CloneDeathWinsTheBoutUnlessThePlayerDiedFirst) {
  for (uint8_t before : {kRunPlaying, kRunDying}) {
    RunSetup setup;
    setup.pitBout = 1;
    RunWorld w(quietRules(), setup);
    ve::Run& r = *w.run;
    r.state = before;
    r.damageEnemy(0, 1e9f);
    EXPECT_EQ(r.cloneAlive, 0);
    EXPECT_EQ(r.state, before == kRunPlaying ? kRunWon : kRunDying);
    EXPECT_EQ(r.gems.size(), 0u);
  }
}

// Patterns go charge (0), ring (1), summon (2) and back to 0. The 0.5 s pattern timer holds while
// the boss winds up and dashes, so the ring comes 30 ticks after the dash ends. Six hostile ring
// projectiles and four summons, making five enemies, follow.
TEST(RunEnemyDeaths, BossCyclesChargeRingSummon) {
  GameConfig rules = quietRules();
  rules.boss.patternCooldown = 0.5f;
  rules.boss.chargeTelegraph = 0.1f;
  rules.boss.chargeTime = 0.1f;
  rules.boss.ringCount = 6;
  rules.boss.summonCount = 4;
  RunWorld w(rules, bossSetup(nullptr));
  ve::Run& r = *w.run;
  r.god = 1;
  r.spawnFinalBoss();
  r.bossAttackTimer = 0.0f;
  r.updateFinalBoss();
  EXPECT_EQ(r.bossLastPattern, 0);
  EXPECT_EQ(w.sim().enemies.state[0], kEnemyWindUp);
  // The pattern timer waits while the boss winds up and charges.
  auto tickUntil = [&](auto done) {
    int n = 0;
    while (!done() && n < 200) w.tick(), ++n;
    return n;
  };
  auto& e = w.sim().enemies;
  EXPECT_LE(tickUntil([&] { return e.state[0] == kEnemyDash; }), 7);
  EXPECT_FLOAT_EQ(r.bossAttackTimer, 0.5f);
  EXPECT_LE(tickUntil([&] { return e.state[0] == kEnemyChase; }), 7);
  EXPECT_FLOAT_EQ(r.bossAttackTimer, 0.5f);
  EXPECT_EQ(tickUntil([&] { return r.bossLastPattern == 1; }), 30);
  EXPECT_EQ(r.projectiles.size(), 6u);
  EXPECT_EQ(r.projectiles.hostile[0], 1);
  EXPECT_EQ(r.projectiles.ability[0], kBossRingAbility);
  EXPECT_EQ(tickUntil([&] { return r.bossLastPattern == 2; }), 30);
  EXPECT_EQ(e.size(), 5u);
  EXPECT_EQ(r.bossNextPattern, 0);
}

// Counts of 4e9 stop at the projectile pool and at kEnemyLimit. A further summon at the limit adds
// nothing.
TEST(RunEnemyDeaths, BossRingsAndSummonsStopAtThePoolAndTheEnemyLimit) {
  GameConfig rules = quietRules();
  rules.boss.ringCount = 4000000000u;
  rules.boss.summonCount = 4000000000u;
  RunWorld w(rules, bossSetup(nullptr));
  ve::Run& r = *w.run;
  r.spawnFinalBoss();
  for (const int32_t pattern : {1, 2}) {
    r.bossNextPattern = pattern;
    r.bossAttackTimer = 0.0f;
    r.updateFinalBoss();
  }
  EXPECT_EQ(r.projectiles.size(), kMaxProjectiles);
  EXPECT_EQ(w.sim().enemies.size(), static_cast<size_t>(kEnemyLimit));
  r.bossNextPattern = 2;
  r.bossAttackTimer = 0.0f;
  r.updateFinalBoss();  // summons past the limit make nothing
  EXPECT_EQ(w.sim().enemies.size(), static_cast<size_t>(kEnemyLimit));
}

// Taking 51% of its health puts the boss below half. It enrages, its speed becomes 4.4, its green
// tint drops to 0.6, and its next pattern comes within 1 s.
TEST(RunEnemyDeaths, BossEnragesBelowHalfHealth) {
  RunWorld w(quietRules(), bossSetup(nullptr));
  ve::Run& r = *w.run;
  r.spawnFinalBoss();
  r.damageEnemy(0, w.sim().enemies.health[0] * 0.51f);
  r.updateFinalBoss();
  EXPECT_EQ(r.bossEnraged, 1);
  EXPECT_FLOAT_EQ(w.sim().enemies.speed[0], 4.4f);
  EXPECT_FLOAT_EQ(w.sim().enemies.tintG[0], 0.6f);
  EXPECT_LE(r.bossAttackTimer, 1.0f);
}

}  // namespace
}  // namespace ve
