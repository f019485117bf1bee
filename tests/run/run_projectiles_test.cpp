/*
 * Checks the Run's projectile pool: spawn clamping and the full pool, pierce across several
 * enemies, zero-damage pass-through, lifetime expiry, hostile hits on the player, splash, and how
 * ties in distance are broken by spatial-hash order. The last test runs one crowd on one thread
 * and a copy on a four-thread TaskScheduler, and compares every pool column byte for byte after
 * each tick. Enemies come from Simulation::addEnemy and projectiles from Run::spawnProjectile;
 * each tick resolves their contacts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "platform/task_scheduler.hpp"
#include "tests/run/run_fixtures.hpp"

namespace ve {
namespace {

using test::quietRules;
using test::RunWorld;
using test::smallRules;

// A health of 1000 keeps any hit here from killing, so damage shows up as a health loss. The
// returned value is the enemy's row.
uint32_t sturdyEnemyAt(RunWorld& w, float x, float z) {
  EnemySpawn s = test::spawnAt(x, z, 0.0f);
  s.health = 1000.0f;
  s.radius = 0.4f;
  return w.sim().addEnemy(s);
}

// A friendly bolt flying along +x from (30, 70) at 6 m/s.
void boltAlongX(ve::Run& r, float damage, int32_t pierce) {
  r.spawnProjectile(30.0f, 70.0f, 1.1f, 6.0f, 0.0f, 0.0f, 5.0f, damage, 0.3f, 0.0f, pierce, 0, 0, 0);
}

// Pierce is clamped into 0..127, so 500 becomes 127 and -4 becomes 0. Both yaw values fit
// atan2(-vx, vz): velocity (0, 5) gives 0, and (-5, 0) gives atan2(5, 0). A lastHit of -1 means no
// enemy has been struck yet.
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

// Pierce 2 allows three hits. The bolt is spent after the enemy at x = 39, so the one at x = 42
// keeps full health even though 120 ticks cover 12 m.
TEST(RunProjectiles, PierceTwoHitsThreeDifferentEnemies) {
  RunWorld w(quietRules(), RunSetup{});
  ve::Run& r = *w.run;
  r.god = 1;
  for (float x : {33.0f, 36.0f, 39.0f, 42.0f}) sturdyEnemyAt(w, x, 70.0f);
  boltAlongX(r, 10.0f, 2);
  w.tick(120);
  const auto& e = w.sim().enemies;
  EXPECT_FLOAT_EQ(e.health[0], 990.0f);  // once each, never twice in a row
  EXPECT_FLOAT_EQ(e.health[1], 990.0f);
  EXPECT_FLOAT_EQ(e.health[2], 990.0f);
  EXPECT_FLOAT_EQ(e.health[3], 1000.0f);
  EXPECT_EQ(r.projectiles.size(), 0u);
}

// After 40 ticks at 6 m/s the bolt is near x = 34. That is past 33.7, the enemy's centre plus both
// radii, so it passed without registering a hit.
TEST(RunProjectiles, ZeroDamagePassesThrough) {
  RunWorld w(quietRules(), RunSetup{});
  ve::Run& r = *w.run;
  sturdyEnemyAt(w, 33.0f, 70.0f);
  boltAlongX(r, 0.0f, 0);
  w.tick(40);
  ASSERT_EQ(r.projectiles.size(), 1u);
  EXPECT_GT(r.projectiles.x[0], 33.0f + 0.4f + 0.3f);  // beyond the enemy
  EXPECT_EQ(r.projectiles.lastHit[0], -1);
  EXPECT_FLOAT_EQ(w.sim().enemies.health[0], 1000.0f);
}

// At 60 ticks a second, six ticks use the whole 0.1 s life and the flight survives. It ends on the
// seventh tick.
TEST(RunProjectiles, LifeEndsTheFlight) {
  RunWorld w(quietRules(), RunSetup{});
  w.run->spawnProjectile(30, 70, 1.1f, 1, 0, 0, 0.1f, 5, 0.3f, 0, 0, 0, 0, 0);
  w.tick(6);
  EXPECT_EQ(w.run->projectiles.size(), 1u);
  w.tick(1);
  EXPECT_EQ(w.run->projectiles.size(), 0u);
}

// The bolt starts 2 m from the player, flying toward them with the hostile flag set. In god mode
// it must still be removed while adding no damage.
TEST(RunProjectiles, HostileHitsThePlayerAndIsConsumedEvenWhenNoDamageIsTaken) {
  for (uint8_t god : {0, 1}) {
    RunWorld w(quietRules(), RunSetup{});
    ve::Run& r = *w.run;
    r.god = god;
    r.spawnProjectile(48.0f, 50.0f, 1.1f, 6.0f, 0.0f, 0.0f, 3.0f, 12.0f, 0.6f, 0.0f, 0, kBossRingAbility, 1,
                      0);
    w.tick(30);
    EXPECT_EQ(r.projectiles.size(), 0u);
    EXPECT_FLOAT_EQ(r.damageTaken, god ? 0.0f : 12.0f);
  }
}

// The splash radius is 2 m. The second enemy's centre is 1.8 m from the first, so it takes the 7
// damage too. The third is 5 m away and is untouched.
TEST(RunProjectiles, SplashHurtsEveryEnemyAround) {
  RunWorld w(quietRules(), RunSetup{});
  ve::Run& r = *w.run;
  sturdyEnemyAt(w, 33.0f, 70.0f);
  sturdyEnemyAt(w, 34.0f, 71.5f);
  sturdyEnemyAt(w, 33.0f, 75.0f);
  r.spawnProjectile(30.0f, 70.0f, 1.1f, 6.0f, 0.0f, 0.0f, 5.0f, 7.0f, 0.3f, 2.0f, 0, 0, 0, 0);
  w.tick(40);
  const auto& e = w.sim().enemies;
  EXPECT_FLOAT_EQ(e.health[0], 993.0f);
  EXPECT_FLOAT_EQ(e.health[1], 993.0f);
  EXPECT_FLOAT_EQ(e.health[2], 1000.0f);
  EXPECT_EQ(r.projectiles.size(), 0u);
}

// The two enemies are each 0.25 m from the motionless bolt. The hit goes to the row that
// forEachInRadius yields first, which is checked to be row 1.
TEST(RunProjectiles, EqualDistancesGoToTheEnemyTheHashListsFirst) {
  RunWorld w(quietRules(), RunSetup{});
  ve::Run& r = *w.run;
  sturdyEnemyAt(w, 19.75f, 25.5f);  // row 0, cell 19
  sturdyEnemyAt(w, 20.25f, 25.5f);  // row 1, cell 20, whose key the hash reaches first from here
  r.spawnProjectile(20.0f, 25.5f, 1.1f, 0.0f, 0.0f, 0.0f, 5.0f, 6.0f, 0.3f, 0.0f, 0, 0, 0, 0);
  w.tick(1);
  std::vector<uint32_t> order;
  w.sim().hash.forEachInRadius({20.0f, 25.5f}, 2.3f, order);
  ASSERT_EQ(order, (std::vector<uint32_t>{1, 0}));  // neither row order nor left to right
  EXPECT_FLOAT_EQ(w.sim().enemies.health[1], 994.0f);
  EXPECT_FLOAT_EQ(w.sim().enemies.health[0], 1000.0f);
  EXPECT_EQ(r.projectiles.size(), 0u);
}

// Every column of a pool, compared bit for bit.
template <class Pool>
std::vector<std::vector<unsigned char>> columnBytes(Pool& pool) {
  std::vector<std::vector<unsigned char>> out;
  pool.forEachColumn([&](auto& v) {
    std::vector<unsigned char> bytes(v.size() * sizeof(v[0]));
    if (!v.empty()) std::memcpy(bytes.data(), v.data(), bytes.size());
    out.push_back(std::move(bytes));
  });
  return out;
}

// Both worlds draw from a fresh generator seeded with 5, so their enemies and projectiles are
// identical. Only the scheduler differs.
TEST(RunProjectiles, TaskThreadsResolveHitsAsOneThreadDoes) {
  TaskScheduler scheduler(4);
  RunWorld one(quietRules(), RunSetup{}), many(quietRules(), RunSetup{});
  many.sim().scheduler = &scheduler;
  for (RunWorld* w : {&one, &many}) {
    std::mt19937 gen(5);
    std::uniform_real_distribution<float> pos(20.0f, 80.0f), unit(0.0f, 1.0f);
    for (int k = 0; k < 300; ++k) {
      EnemySpawn s = test::spawnAt(pos(gen), pos(gen), 1.5f);
      s.health = 25.0f;
      // One enemy in three gets the larger 0.9 m radius.
      s.radius = k % 3 ? 0.4f : 0.9f;
      w->sim().addEnemy(s);
    }
    // Bolts that pierce, lobbed splash shells and hostile rings, all crossing the crowd.
    for (int k = 0; k < 900; ++k) {
      const float a = unit(gen) * 6.2831855f;
      const float speed = 3.0f + 6.0f * unit(gen);
      // Every seventh shot is lobbed, with upward speed 4 and splash 2. Pierce cycles from 0 to 3,
      // and every eleventh shot is hostile.
      const uint8_t lobbed = k % 7 == 0 ? 1 : 0;
      w->run->spawnProjectile(pos(gen), pos(gen), 1.1f, speed * std::cos(a), speed * std::sin(a),
                              lobbed ? 4.0f : 0.0f, 3.0f, 4.0f + static_cast<float>(k % 5), 0.3f,
                              lobbed ? 2.0f : 0.0f, k % 4, 0, k % 11 == 0 ? 1 : 0, lobbed);
    }
    // Five hostile ring bolts start at x = 45 down to 41 and fly along +x toward the player, so
    // damageTaken rises.
    for (int k = 0; k < 5; ++k)
      w->run->spawnProjectile(45.0f - k, 50.0f, 1.1f, 5.0f, 0.0f, 0.0f, 3.0f, 3.0f, 0.3f, 0.0f, 0,
                              kBossRingAbility, 1, 0);
  }
  for (int t = 0; t < 150; ++t) {
    one.tick();
    many.tick();
    ASSERT_EQ(columnBytes(one.run->projectiles), columnBytes(many.run->projectiles)) << t;
    ASSERT_EQ(columnBytes(one.sim().enemies), columnBytes(many.sim().enemies)) << t;
    ASSERT_EQ(columnBytes(one.run->gems), columnBytes(many.run->gems)) << t;
    ASSERT_EQ(one.run->kills, many.run->kills) << t;
    ASSERT_EQ(one.run->health, many.run->health) << t;
  }
  // These lower bounds show that the compared ticks really resolved kills and player hits.
  EXPECT_GT(one.run->kills, 20);
  EXPECT_GT(one.run->damageTaken, 0.0f);
}

}  // namespace
}  // namespace ve
