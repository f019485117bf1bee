/*
 * Checks how a run spawns enemies: which wave entry is current, where packs land, how the alive
 * cap drops owed groups, and the numbers and random draws behind each enemy. It also covers the
 * special arrivals: elite bursts, the final boss by time or by shrine, giants, overtime elites and
 * the bench fill. Each test builds a RunWorld from smallRules with a few fields changed. It often
 * sets run fields such as seconds directly to jump the clock, then calls tick() or a spawn method
 * and reads the simulation's enemy columns and the run's fields. Degenerate inputs such as unknown
 * creatures, zero weights, a group of zero and huge rates must spawn nothing, or only up to the
 * cap, and the tick must still return.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tests/run/run_fixtures.hpp"

namespace ve {
namespace {

using test::RunWorld;
using test::smallRules;

// One pack per tick: 3 per group at 180 per second is exactly one group each 1/60 s.
GameConfig packEveryTick(uint32_t maxAlive) {
  GameConfig rules = smallRules();
  rules.waves[0].spawnPerSecond = 180.0f;
  // maxAlive is the cap: groups owed while that many enemies live are not spawned.
  rules.waves[0].maxAlive = maxAlive;
  return rules;
}

TEST(RunSpawning, WaveIndexIsTheLastStartedEntryInListOrder) {
  GameConfig rules = smallRules();
  WaveDef w1 = rules.waves[0], w2 = rules.waves[0], w3 = rules.waves[0];
  // The minutes are out of order in the list (1, 3, 2), so list position and start time disagree.
  w1.minute = 1.0f, w2.minute = 3.0f, w3.minute = 2.0f;
  rules.waves = {w1, w2, w3};
  struct Case {
    float seconds, scale;
    int32_t wave;
  };
  // At 150 s (2.5 min) entries 0 and 2 have started, giving 2. At 181 s entry 1 has started too,
  // yet 2 still wins as the later one in the list. Before any entry starts (0 s, 59 s) the index
  // is 0. With scale 0.5 the minutes shrink to 0.5, 1.5 and 1.0, so by 90 s all three have started
  // and 2 wins again.
  for (Case c : {Case{0.0f, 1.0f, 0}, Case{59.0f, 1.0f, 0}, Case{60.0f, 1.0f, 0}, Case{150.0f, 1.0f, 2},
                 Case{181.0f, 1.0f, 2}, Case{90.0f, 0.5f, 2}, Case{95.0f, 0.5f, 2}}) {
    RunSetup setup;
    setup.timelineScale = c.scale;
    RunWorld w(rules, setup);
    // waveIndex reads seconds as set, with no tick needed.
    w.run->seconds = c.seconds;
    EXPECT_EQ(w.run->waveIndex(), c.wave) << c.seconds << " " << c.scale;
  }
  // With no entries at all the index is -1, unlike the 0 returned before the first entry starts.
  rules.waves.clear();
  RunWorld none(rules, RunSetup{});
  EXPECT_EQ(none.run->waveIndex(), -1);
}

TEST(RunSpawning, PacksLandAroundThePlayerAndTheCapDropsOwedGroups) {
  // The player starts at (50, 50), the point the distances below are measured from.
  RunWorld w(packEveryTick(3), RunSetup{});
  w.tick();
  const auto& e = w.sim().enemies;
  ASSERT_EQ(e.size(), 3u);
  for (size_t i = 0; i < e.size(); ++i) {
    const float d = test::dist({50.0f, 50.0f}, e.x[i], e.z[i]);
    // Members lie in a 24 to 34 m ring around the player, with 4.3 m of slack on each side.
    EXPECT_GE(d, 24.0f - 4.3f);
    EXPECT_LE(d, 34.0f + 4.3f);
    EXPECT_EQ(e.kind[i], 0);
  }
  // Ten more ticks each owe another group of 3, but the cap of 3 is already met, so the count
  // holds and the debt is emptied instead of piling up.
  w.tick(10);
  EXPECT_EQ(e.size(), 3u);
  EXPECT_NEAR(w.run->spawnAccumulator, 0.0f, 1e-4f);  // groups owed at the cap are dropped
}

TEST(RunSpawning, EnemyNumbersFromCreatureAndArchetype) {
  GameConfig rules = smallRules();
  rules.archetypes[1].speed = 2.0f;
  rules.archetypes[1].radius = 0.7f;
  rules.archetypes[1].contactDamageScale = 1.5f;
  rules.archetypes[1].dashCooldown = 2.0f;
  RunWorld w(rules, RunSetup{});
  ve::Run& r = *w.run;
  r.seconds = 120.0f;  // two minutes of growth
  r.spawnEnemy(1, 10.0f, 20.0f, false);
  r.spawnEnemy(1, 30.0f, 40.0f, true);
  const auto& e = w.sim().enemies;
  ASSERT_EQ(e.size(), 2u);
  // With level 4 and maxDamage 10 this is max(1, 0.6 + 4.0) = 4.6; the max keeps the base at 1 or
  // more.
  const float base = std::max(1.0f, 0.15f * 4.0f + 0.4f * 10.0f);  // Mosswart: level 4, maxDamage 10
  EXPECT_FLOAT_EQ(e.x[0], 10.0f);
  EXPECT_FLOAT_EQ(e.z[0], 20.0f);
  // Over 2 minutes health grows by 0.22 per minute, giving 1.44 × 20 = 28.8. Damage grows by 0.12
  // per minute, giving 1.24 × 4.6 × contactDamageScale 1.5 ≈ 8.56. Xp is 1 + 0.35 per level, which
  // is 2.4.
  EXPECT_FLOAT_EQ(e.health[0], (1.0f + 2.0f * 0.22f) * 20.0f);
  EXPECT_FLOAT_EQ(e.damage[0], (1.0f + 2.0f * 0.12f) * base * 1.5f);
  EXPECT_FLOAT_EQ(e.xp[0], 1.0f + 4.0f * 0.35f);
  EXPECT_FLOAT_EQ(e.radius[0], 0.7f);
  // Speed is the archetype's 2.0 jittered by up to 10% either way, and stateTimer starts in [0,
  // dashCooldown).
  EXPECT_GE(e.speed[0], 1.8f);
  EXPECT_LE(e.speed[0], 2.2f);
  EXPECT_GE(e.stateTimer[0], 0.0f);
  EXPECT_LT(e.stateTimer[0], 2.0f);
  EXPECT_EQ(e.flags[0], 0);
  // The elite multiplies health by 4, damage by 1.6, xp by 6 and radius by 1.3, and gets a green
  // tint of 0.75.
  EXPECT_FLOAT_EQ(e.health[1], e.health[0] * 4.0f);
  EXPECT_FLOAT_EQ(e.damage[1], e.damage[0] * 1.6f);
  EXPECT_FLOAT_EQ(e.xp[1], e.xp[0] * 6.0f);
  EXPECT_FLOAT_EQ(e.radius[1], 0.7f * 1.3f);
  EXPECT_EQ(e.flags[1], kFlagElite);
  EXPECT_FLOAT_EQ(e.tintG[1], 0.75f);
}

TEST(RunSpawning, SpawnDrawsComeInTheirOrder) {
  GameConfig rules = smallRules();
  rules.archetypes[1].speed = 2.0f;
  rules.archetypes[1].scale = 1.1f;
  rules.archetypes[1].dashCooldown = 2.0f;
  RunWorld w(rules, RunSetup{});
  ve::Run& r = *w.run;
  // Replays the run's generator on a copy to predict, in order, each value spawnEnemy should draw.
  uint64_t replay = r.rng;
  // A creature is drawn only when rosterValid is 0, and that draw comes before all the others.
  if (!r.rosterValid) pickIndex(replay, static_cast<uint32_t>(rules.archetypes[1].creatures.size()));
  const float speed = (0.9f + 0.2f * nextUnitFloat(replay)) * 2.0f;
  const float scale = (0.92f + 0.16f * nextUnitFloat(replay)) * 1.1f;
  const float tintR = 0.88f + 0.12f * nextUnitFloat(replay);
  const float tintG = 0.88f + 0.12f * nextUnitFloat(replay);
  const float tintB = 0.88f + 0.12f * nextUnitFloat(replay);
  const float stateTimer = nextUnitFloat(replay) * 2.0f;
  r.spawnEnemy(1, 10.0f, 20.0f, false);
  const auto& e = w.sim().enemies;
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e.speed[0], speed);
  EXPECT_EQ(e.scale[0], scale);
  EXPECT_EQ(e.tintR[0], tintR);
  EXPECT_EQ(e.tintG[0], tintG);
  EXPECT_EQ(e.tintB[0], tintB);
  EXPECT_EQ(e.stateTimer[0], stateTimer);
  // The generators end equal, so spawnEnemy made exactly these draws and no others.
  EXPECT_EQ(r.rng, replay);
}

TEST(RunSpawning, UnknownCreatureMakesNothing) {
  GameConfig rules = smallRules();
  // 999 names no creature, so the lookup fails after the pick has been drawn.
  rules.archetypes[0].creatures = {999};
  RunWorld w(rules, RunSetup{});
  const uint64_t before = w.run->rng;
  w.run->spawnEnemy(0, 0.0f, 0.0f, false);
  EXPECT_EQ(w.sim().enemies.size(), 0u);
  EXPECT_NE(w.run->rng, before);  // the pick was still drawn
}

TEST(RunSpawning, MixKeysPickTheRowExactly) {
  struct Case {
    const char* key;
    uint8_t kind;
  };
  // Keys match exactly: "Brute" differs in case from "brute" and yields kind 0, the same as
  // "swarmer".
  for (Case c : {Case{"brute", 1}, Case{"charger", 2}, Case{"Brute", 0}, Case{"swarmer", 0}}) {
    GameConfig rules = packEveryTick(30);
    rules.waves[0].mix = {{c.key, 1.0f}};
    RunWorld w(rules, RunSetup{});
    w.tick();
    ASSERT_EQ(w.sim().enemies.size(), 3u) << c.key;
    for (uint8_t k : w.sim().enemies.kind) EXPECT_EQ(k, c.kind) << c.key;
  }
}

TEST(RunSpawning, EmptyOrZeroMixSpawnsNothingAndKeepsOwing) {
  GameConfig rules = packEveryTick(30);
  // A sole weight of 0 leaves nothing to pick.
  rules.waves[0].mix = {{"brute", 0.0f}};
  RunWorld w(rules, RunSetup{});
  w.tick(4);
  EXPECT_EQ(w.sim().enemies.size(), 0u);
  // The debt is kept: 180 per second is 3 per tick, so four ticks leave 12 owed.
  EXPECT_NEAR(w.run->spawnAccumulator, 12.0f, 1e-4f);
}

TEST(RunSpawning, GroupOfZeroNeitherSpawnsNorHangs) {
  GameConfig rules = packEveryTick(30);
  // With a group of 0 no spawn reduces the debt, so the tick must still return, with nothing
  // spawned.
  rules.waves[0].group = 0;
  RunWorld w(rules, RunSetup{});
  w.tick(3);
  EXPECT_EQ(w.sim().enemies.size(), 0u);
}

// A rate whose debt a group no longer changes in f32 (or an endless one) must not spin the tick.
TEST(RunSpawning, AHugeRateSpawnsOnlyWhatTheCapTakes) {
  for (const float rate : {1e10f, INFINITY}) {
    GameConfig rules = packEveryTick(30);
    rules.waves[0].spawnPerSecond = rate;
    RunWorld w(rules, RunSetup{});
    // Two ticks, and still exactly the cap of 30 for either rate.
    w.tick(2);
    EXPECT_EQ(w.sim().enemies.size(), 30u) << rate;
    EXPECT_EQ(w.run->spawnAccumulator, 0.0f) << rate;  // owed beyond what the cap takes is dropped
  }
}

TEST(RunSpawning, EliteBurstOpensEachEliteWaveOnce) {
  GameConfig rules = smallRules();
  // With elite set and a rate of 0, only the opening burst spawns anything.
  rules.waves[0].elite = true;
  rules.waves[0].spawnPerSecond = 0.0f;
  WaveDef second = rules.waves[0];
  // Minute 0.5 starts the second entry at 30 s.
  second.minute = 0.5f;
  rules.waves.push_back(second);
  RunWorld w(rules, RunSetup{});
  w.tick();
  const auto& e = w.sim().enemies;
  // The first tick opens with a burst of five, all elite.
  ASSERT_EQ(e.size(), 5u);
  for (uint8_t f : e.flags) EXPECT_EQ(f, kFlagElite);
  // A second's worth of ticks adds nothing, because a burst comes once per entry.
  w.tick(60);
  EXPECT_EQ(e.size(), 5u);
  // Jumping the clock to 30 s starts the second entry on the next tick.
  w.run->seconds = 30.0f;
  w.tick();
  EXPECT_EQ(e.size(), 10u);  // the next elite wave opens with its own burst
  EXPECT_EQ(w.run->currentWave, 1);
}

TEST(RunSpawning, FinalBossByTime) {
  GameConfig rules = smallRules();
  rules.waves[0].spawnPerSecond = 0.0f;
  rules.waves[0].boss = true;
  // bossAtSecond is scaled by timelineScale, so 10 s becomes 5 s: 4.9 s is too early and 5.0 s
  // spawns.
  rules.bossAtSecond = 10.0f;
  RunSetup setup;
  // bossModelSlot becomes the boss's animIndex.
  setup.bossModelSlot = 2;
  setup.timelineScale = 0.5f;
  RunWorld w(rules, setup);
  ve::Run& r = *w.run;
  r.seconds = 4.9f;
  w.tick();
  EXPECT_EQ(r.bossSpawned, 0);
  r.seconds = 5.0f;
  w.tick();
  ASSERT_EQ(r.bossSpawned, 1);
  const auto& e = w.sim().enemies;
  ASSERT_EQ(e.size(), 1u);
  // Kind 3 with the final-boss flag, and health taken straight from rules.boss.health with no
  // minute growth.
  EXPECT_EQ(e.kind[0], 3);
  EXPECT_EQ(e.flags[0], kFlagFinalBoss);
  EXPECT_FLOAT_EQ(e.health[0], rules.boss.health);
  EXPECT_EQ(e.animIndex[0], 2);
  // The run tracks the boss by row, entity and an active flag.
  EXPECT_EQ(r.bossIndex, 0);
  EXPECT_EQ(r.bossEntity, static_cast<int32_t>(e.entity[0]));
  EXPECT_EQ(r.bossActive, 1);
  EXPECT_FLOAT_EQ(r.bossAttackTimer, 2.5f - kTickSeconds);  // its cycle started in the same tick
  // Spawned 16 m from where the player stood before this tick's movement step.
  EXPECT_NEAR(test::dist(w.player(), e.x[0], e.z[0]), 16.0f, 0.2f);
  // Further ticks bring no second boss.
  w.tick(5);
  EXPECT_EQ(e.size(), 1u);
}

TEST(RunSpawning, FinalBossByShrineWithItsBanner) {
  GameConfig rules = smallRules();
  rules.waves[0].spawnPerSecond = 0.0f;
  rules.waves[0].boss = true;
  rules.bossAtSecond = 0.0f;  // ignored: with shrines the boss comes only by shrine
  RunSetup setup;
  setup.bossModelSlot = 0;
  setup.shrines = {{80.0f, 80.0f}, {51.0f, 51.0f}};
  RunWorld w(rules, setup);
  ve::Run& r = *w.run;
  // The hint is marked shown, as it would be once runSeconds has passed.
  r.shrineHintShown = 1;
  // run->setup is what the next tick reads; a shrine at (90, 90) is far out of reach.
  w.run->setup.shrines[1] = {90.0f, 90.0f};
  w.tick();
  EXPECT_EQ(r.bossSpawned, 0);
  // (51, 51) lies about 1.4 m from the player, close enough to summon.
  w.run->setup.shrines[1] = {51.0f, 51.0f};
  w.tick();
  EXPECT_EQ(r.bossSpawned, 1);
  // The banner names the boss and lasts about 5 s, less at most one tick's run-down.
  EXPECT_EQ(r.banner, "Olthoi Queen has been summoned!");
  EXPECT_NEAR(r.bannerSeconds, 5.0f, 0.02f);
}

TEST(RunSpawning, ShrineHintAfterTheNominalRunTime) {
  GameConfig rules = smallRules();
  rules.waves[0].spawnPerSecond = 0.0f;
  rules.runSeconds = 60.0f;
  RunSetup setup;
  setup.shrines = {{10.0f, 10.0f}};
  RunWorld w(rules, setup);
  // 59 s plus one tick is still under runSeconds of 60, so no hint yet; from 60 s it shows with
  // its banner.
  w.run->seconds = 59.0f;
  w.tick();
  EXPECT_EQ(w.run->shrineHintShown, 0);
  w.run->seconds = 60.0f;
  w.tick();
  EXPECT_EQ(w.run->shrineHintShown, 1);
  EXPECT_EQ(w.run->banner, "Touch a shrine to summon the final boss");
}

TEST(RunSpawning, BossWithoutModelNeverComesAndNoBanner) {
  GameConfig rules = smallRules();
  rules.waves[0].spawnPerSecond = 0.0f;
  RunSetup setup;  // bossModelSlot -1
  setup.shrines = {{50.0f, 50.0f}};
  RunWorld w(rules, setup);
  // Even with the hint shown and the player standing on the shrine at (50, 50), a boss with no
  // model slot never comes.
  w.run->shrineHintShown = 1;
  w.tick(3);
  EXPECT_EQ(w.run->bossSpawned, 0);
  EXPECT_EQ(w.sim().enemies.size(), 0u);
  EXPECT_TRUE(w.run->banner.empty());
  EXPECT_EQ(w.run->bannerSeconds, 0.0f);
}

TEST(RunSpawning, GiantsAtTheMiniBossTimes) {
  GameConfig rules = smallRules();
  rules.waves[0].spawnPerSecond = 0.0f;
  rules.tiers.groups = {{{100}, 2.0f, 3.0f}};  // one group: both giants use it
  // Giants are due at 1 s and at 2 s.
  rules.miniBoss.atSeconds = {1.0f, 2.0f};
  RunWorld w(rules, RunSetup{});
  ve::Run& r = *w.run;
  ASSERT_EQ(r.rosterValid, 1);
  // 59 ticks reach 59/60 s, short of the 1 s mark. Two more ticks pass it but stay short of 2 s,
  // so exactly one giant appears.
  w.tick(59);
  EXPECT_EQ(w.sim().enemies.size(), 0u);
  EXPECT_EQ(r.findMarkedEnemy(), -1);
  w.tick(2);
  const auto& e = w.sim().enemies;
  ASSERT_EQ(e.size(), 1u);
  // giantSpawned keeps one flag per mini-boss time, in order.
  EXPECT_EQ(r.giantSpawned, (std::vector<uint8_t>{1, 0}));
  EXPECT_EQ(e.flags[0], kFlagGiant);
  EXPECT_EQ(e.kind[0], 1);
  const float m = r.seconds / 60.0f;
  // Health is 10 × 2.0 (the group's first number) × the minute growth × 40. Xp is a flat 80, and
  // radius is the group's 3.0 × 0.8.
  EXPECT_NEAR(e.health[0], 10.0f * 2.0f * (1.0f + m * 0.22f) * 40.0f, 1e-3f);
  EXPECT_FLOAT_EQ(e.xp[0], 80.0f);
  EXPECT_FLOAT_EQ(e.radius[0], 3.0f * 0.8f);
  EXPECT_EQ(r.banner, "A giant Drudge has entered the field!");
  EXPECT_EQ(r.giantName, "Drudge");
  // findMarkedEnemy finds the live giant's row and stops finding it once the giant is dying.
  EXPECT_EQ(r.findMarkedEnemy(), 0);
  w.sim().enemies.state[0] = kEnemyDying;
  EXPECT_EQ(r.findMarkedEnemy(), -1);
}

TEST(RunSpawning, OvertimeMakesElitesAndRaisesTheCap) {
  GameConfig rules = packEveryTick(3);
  rules.tiers.groups = {{{100}, 1.0f, 1.0f}};
  rules.runSeconds = 60.0f;
  rules.overtime.maxAlivePerMinute = 6.0f;
  RunWorld w(rules, RunSetup{});
  w.run->seconds = 120.0f;  // one overtime minute: cap 3 + 6
  // Five ticks of 3 each would make 15, but the raised cap stops them at 9, and overtime makes all
  // of them elite.
  w.tick(5);
  const auto& e = w.sim().enemies;
  EXPECT_EQ(e.size(), 9u);
  for (size_t i = 0; i < e.size(); ++i) {
    EXPECT_EQ(e.flags[i], kFlagElite);
  }
}

TEST(RunSpawning, SpawningOffOrABoutSpawnsNothingByWave) {
  RunWorld off(packEveryTick(30), RunSetup{});
  // With spawning at 0 nothing spawns, and unlike a zero-weight mix no debt builds up.
  off.run->spawning = 0;
  off.tick(3);
  EXPECT_EQ(off.sim().enemies.size(), 0u);
  EXPECT_FLOAT_EQ(off.run->spawnAccumulator, 0.0f);
}

TEST(RunSpawning, BenchFillTopsUpToAThousand) {
  RunWorld w(smallRules(), RunSetup{});
  // benchFillEnemies adds enemies until 1000 are alive.
  w.run->benchFillEnemies();
  EXPECT_EQ(w.sim().enemies.size(), 1000u);
  GameConfig empty = smallRules();
  // Archetypes with no creatures make no enemy, and the fill must end rather than loop.
  for (auto& a : empty.archetypes) a.creatures.clear();
  RunWorld none(empty, RunSetup{});
  none.run->benchFillEnemies();  // rules that make no enemy end the fill
  EXPECT_EQ(none.sim().enemies.size(), 0u);
}

}  // namespace
}  // namespace ve
