#include <gtest/gtest.h>

#include <cmath>

#include "tests/run/run_fixtures.hpp"

namespace ve {
namespace {

using test::RunWorld;
using test::quietRules;
using test::smallRules;

uint32_t enemyAt(RunWorld& w, float x, float z) {
  EnemySpawn s = test::spawnAt(x, z, 0.0f);
  s.health = 1000.0f;
  s.radius = 0.4f;
  return w.sim().addEnemy(s);
}

// A friendly bolt flying along +x from (30, 70) at 6 m/s.
void boltAlongX(ve::Run& r, float damage, int32_t pierce) {
  r.spawnProjectile(30.0f, 70.0f, 1.1f, 6.0f, 0.0f, 0.0f, 5.0f, damage, 0.3f, 0.0f, pierce, 0, 0, 0);
}

TEST(RunProjectiles, SpawnSetsYawAndClampsPierce) {
  RunWorld w(quietRules(), RunSetup{});
  w.run->spawnProjectile(0, 0, 0, 0.0f, 5.0f, 0, 1, 1, 1, 0, 500, 3, 0, 0);
  w.run->spawnProjectile(0, 0, 0, -5.0f, 0.0f, 0, 1, 1, 1, 0, -4, 3, 0, 0);
  EXPECT_EQ(w.run->projectiles.pierce[0], 127);
  EXPECT_EQ(w.run->projectiles.pierce[1], 0);
  EXPECT_FLOAT_EQ(w.run->projectiles.yaw[0], 0.0f);
  EXPECT_FLOAT_EQ(w.run->projectiles.yaw[1], std::atan2(5.0f, 0.0f));
  EXPECT_EQ(w.run->projectiles.lastHit[0], -1);
  w.run->benchFillProjectiles();
  EXPECT_EQ(w.run->projectiles.size(), kMaxProjectiles);
  w.run->spawnProjectile(0, 0, 0, 1, 1, 0, 1, 1, 1, 0, 0, 0, 0, 0);  // full: dropped
  EXPECT_EQ(w.run->projectiles.size(), kMaxProjectiles);
}

TEST(RunProjectiles, PierceTwoHitsThreeDifferentEnemies) {
  RunWorld w(quietRules(), RunSetup{});
  ve::Run& r = *w.run;
  r.god = 1;
  for (float x : {33.0f, 36.0f, 39.0f, 42.0f}) enemyAt(w, x, 70.0f);
  boltAlongX(r, 10.0f, 2);
  w.tick(120);
  const auto& e = w.sim().enemies;
  EXPECT_FLOAT_EQ(e.health[0], 990.0f);  // once each, never twice in a row
  EXPECT_FLOAT_EQ(e.health[1], 990.0f);
  EXPECT_FLOAT_EQ(e.health[2], 990.0f);
  EXPECT_FLOAT_EQ(e.health[3], 1000.0f);
  EXPECT_EQ(r.projectiles.size(), 0u);
}

TEST(RunProjectiles, ZeroDamagePassesThrough) {
  RunWorld w(quietRules(), RunSetup{});
  ve::Run& r = *w.run;
  enemyAt(w, 33.0f, 70.0f);
  boltAlongX(r, 0.0f, 0);
  w.tick(40);
  ASSERT_EQ(r.projectiles.size(), 1u);
  EXPECT_GT(r.projectiles.x[0], 33.0f + 0.4f + 0.3f);  // beyond the enemy
  EXPECT_EQ(r.projectiles.lastHit[0], -1);
  EXPECT_FLOAT_EQ(w.sim().enemies.health[0], 1000.0f);
}

TEST(RunProjectiles, LifeEndsTheFlight) {
  RunWorld w(quietRules(), RunSetup{});
  w.run->spawnProjectile(30, 70, 1.1f, 1, 0, 0, 0.1f, 5, 0.3f, 0, 0, 0, 0, 0);
  w.tick(6);
  EXPECT_EQ(w.run->projectiles.size(), 1u);
  w.tick(1);
  EXPECT_EQ(w.run->projectiles.size(), 0u);
}

TEST(RunProjectiles, HostileHitsThePlayerAndIsConsumedEvenWhenNoDamageIsTaken) {
  for (uint8_t god : {0, 1}) {
    RunWorld w(quietRules(), RunSetup{});
    ve::Run& r = *w.run;
    r.god = god;
    r.spawnProjectile(48.0f, 50.0f, 1.1f, 6.0f, 0.0f, 0.0f, 3.0f, 12.0f, 0.6f, 0.0f, 0, kBossRingAbility, 1, 0);
    w.tick(30);
    EXPECT_EQ(r.projectiles.size(), 0u);
    EXPECT_FLOAT_EQ(r.damageTaken, god ? 0.0f : 12.0f);
  }
}

TEST(RunProjectiles, SplashHurtsEveryEnemyAround) {
  RunWorld w(quietRules(), RunSetup{});
  ve::Run& r = *w.run;
  enemyAt(w, 33.0f, 70.0f);
  enemyAt(w, 34.0f, 71.5f);
  enemyAt(w, 33.0f, 75.0f);
  r.spawnProjectile(30.0f, 70.0f, 1.1f, 6.0f, 0.0f, 0.0f, 5.0f, 7.0f, 0.3f, 2.0f, 0, 0, 0, 0);
  w.tick(40);
  const auto& e = w.sim().enemies;
  EXPECT_FLOAT_EQ(e.health[0], 993.0f);
  EXPECT_FLOAT_EQ(e.health[1], 993.0f);
  EXPECT_FLOAT_EQ(e.health[2], 1000.0f);
  EXPECT_EQ(r.projectiles.size(), 0u);
}

}  // namespace
}  // namespace ve
