#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "platform/task_scheduler.hpp"
#include "run/simulation.hpp"
#include "tests/run/world_fixtures.hpp"

namespace ve {
namespace {

using test::addBox;
using test::addRound;
using test::flatMap;
using test::makeMap;
using test::spawnAt;
using test::World;

constexpr float kEnemyStepDt = 1.0f / 60.0f;

TEST(EnemyStepTest, EmptyHordeStillResizesTheHash) {
  World w;
  w.sim.hash.mask = 1023;
  w.step();
  EXPECT_EQ(w.sim.hash.mask, 63u);
  EXPECT_EQ(w.sim.hash.cellStart.size(), 65u);
  EXPECT_TRUE(w.sim.hash.points.empty());
  EXPECT_EQ(w.sim.touching, 0);
  EXPECT_EQ(w.sim.farCount, 0);
  EXPECT_EQ(w.sim.taskMs, 0.0);
}

TEST(EnemyStepTest, ChaseAcceleratesTowardThePlayer) {
  World w;
  w.sim.addEnemy(spawnAt(60.0f, 50.0f, 2.0f));
  w.step();
  const EnemyColumns& e = w.sim.enemies;
  // The speed change per step is limited to steerAccel / 60.
  EXPECT_FLOAT_EQ(e.velX[0], -10.0f * kEnemyStepDt);
  EXPECT_FLOAT_EQ(e.velZ[0], 0.0f);
  EXPECT_FLOAT_EQ(e.x[0], 60.0f - 10.0f * kEnemyStepDt * kEnemyStepDt);
  EXPECT_EQ(e.prevX[0], 60.0f);
  EXPECT_EQ(e.animState[0], kClipIdle);  // still below 0.25 m/s
  w.step(60);
  // The cap is 1.3 times the chase speed, and the desired speed is the chase speed.
  EXPECT_NEAR(-e.velX[0], 2.0f, 1e-3f);
  EXPECT_EQ(e.animState[0], kClipWalk);  // 2 m/s: below (1.2 + 3.5) / 2
  // Facing turns toward the direction of travel (-x): yaw pi/2.
  EXPECT_NEAR(e.facing[0], 1.5707964f, 0.01f);
}

TEST(EnemyStepTest, RunClipAndAnimationRate) {
  World w;
  w.sim.enemyAnims = {EnemyAnimInfo{}};
  w.sim.addEnemy(spawnAt(20.0f, 50.0f, 4.0f));
  w.sim.enemies.velX[0] = 4.0f;
  const float t0 = w.sim.enemies.animTime[0];
  w.step();
  EXPECT_EQ(w.sim.enemies.animState[0], kClipRun);
  const float sp = std::hypot(w.sim.enemies.velX[0], w.sim.enemies.velZ[0]);
  EXPECT_FLOAT_EQ(w.sim.enemies.animTime[0], t0 + std::clamp(sp / 3.5f, 0.5f, 2.5f) * kEnemyStepDt);
  EXPECT_EQ(w.sim.enemies.shownAnimTime[0], w.sim.enemies.animTime[0]);
}

TEST(EnemyStepTest, ContactRangeCountsTouchingAndPushesBack) {
  World w;
  // Radius 0.5: contact range 0.5 + 0.6 + 0.4 = 1.5 m.
  w.sim.addEnemy(spawnAt(51.0f, 50.0f));
  w.step();
  EXPECT_EQ(w.sim.touching, 1);
  // Keep-out: 2 (1.5 - 1) / 1.5 away from the player, times the separation weight, capped.
  EXPECT_FLOAT_EQ(w.sim.enemies.velX[0], 10.0f * kEnemyStepDt);
  EXPECT_GT(w.sim.enemies.x[0], 51.0f);
  // Turning aims at the player while slow.
  EXPECT_NEAR(w.sim.enemies.facing[0], 0.13333334f * 1.5707964f + w.sim.enemies.prevFacing[0] * 0.86666666f, 1e-5f);
}

TEST(EnemyStepTest, StackedEnemiesDoNotSeparateButSeparatedOnesDo) {
  World w;
  w.sim.addEnemy(spawnAt(30.0f, 80.0f));
  w.sim.addEnemy(spawnAt(30.0f, 80.0f));
  w.sim.addEnemy(spawnAt(30.5f, 20.0f));
  w.sim.addEnemy(spawnAt(30.0f, 20.0f));
  w.step();
  const EnemyColumns& e = w.sim.enemies;
  // The stacked pair moves identically, under steering only.
  EXPECT_EQ(e.velX[0], e.velX[1]);
  EXPECT_EQ(e.velZ[0], e.velZ[1]);
  // The other pair pushes apart along x although both chase toward (50, 50).
  EXPECT_GT(e.x[2] - e.x[3], 0.5f);
  EXPECT_NE(e.velX[2], e.velX[3]);
}

TEST(EnemyStepTest, DashKeepsItsSpeedAndIsStoppedByTreesAndTheEdge) {
  World w;
  addRound(w.map, 80.0f, 50.0f, 1.0f, 0.0f, 5.0f, false);  // a tree
  addRound(w.map, 80.0f, 60.0f, 1.0f, 0.0f, 5.0f, true);   // a rock: not an obstacle for enemies
  w.map.buildColliderGrid();
  w.sim.addEnemy(spawnAt(78.5f, 50.0f));
  w.sim.addEnemy(spawnAt(78.0f, 60.0f));
  w.sim.addEnemy(spawnAt(90.0f, 20.0f));
  w.sim.enemies.x[2] = 97.9f;  // past the spawn clamp
  w.sim.addEnemy(spawnAt(78.1f, 20.0f));  // a close neighbour: separation is ignored
  for (uint32_t i = 0; i < 4; ++i) {
    w.sim.enemies.state[i] = kEnemyDash;
    w.sim.enemies.dashSpeed[i] = 12.0f;  // above 1.3 x 3
    w.sim.enemies.dashDirX[i] = 1.0f;
  }
  w.sim.enemies.dashDirX[3] = 0.0f;
  w.sim.enemies.dashDirZ[3] = 1.0f;
  w.step();
  const EnemyColumns& e = w.sim.enemies;
  EXPECT_FLOAT_EQ(e.x[0], 80.0f - (0.4f + 1.0f));  // 78.7 is inside the tree's reach: pushed back
  EXPECT_FLOAT_EQ(e.velX[0], 0.0f);                // the inward part is removed
  EXPECT_FLOAT_EQ(e.x[1], 78.0f + 12.0f * kEnemyStepDt);    // passes the rock
  EXPECT_FLOAT_EQ(e.velX[1], 12.0f);
  EXPECT_EQ(e.x[2], 98.0f);  // clamped to size - 2
  EXPECT_FLOAT_EQ(e.x[3], 78.1f);
  EXPECT_FLOAT_EQ(e.z[3], 20.0f + 12.0f * kEnemyStepDt);
  EXPECT_EQ(e.animState[1], kClipRun);
}

TEST(EnemyStepTest, ChasersSlideAroundTrees) {
  World w;
  addRound(w.map, 45.0f, 50.0f, 1.0f, 0.0f, 5.0f, false);
  w.map.buildColliderGrid();
  w.sim.addEnemy(spawnAt(43.6f, 50.2f));
  w.sim.enemies.velX[0] = 3.0f;
  w.step();
  const EnemyColumns& e = w.sim.enemies;
  const float d = std::hypot(e.x[0] - 45.0f, e.z[0] - 50.0f);
  EXPECT_NEAR(d, 1.4f, 1e-4f);
  // The slide runs along the tree on the player's side; the speed stays within 1.3 x 3.
  EXPECT_LE(std::hypot(e.velX[0], e.velZ[0]), 3.9f + 1e-4f);
  EXPECT_GT(e.velX[0], 0.0f);
}

TEST(EnemyStepTest, WindUpStandsFacesAndShowsTheAttackClip) {
  World w;
  w.sim.addEnemy(spawnAt(50.0f, 60.0f));
  w.sim.enemies.state[0] = kEnemyWindUp;
  w.sim.enemies.facing[0] = 0.0f;
  w.step();
  const EnemyColumns& e = w.sim.enemies;
  EXPECT_EQ(e.animState[0], kClipAttack);
  EXPECT_FLOAT_EQ(e.velZ[0], 0.0f);  // no desired velocity, nothing to separate from
  // Target yaw toward the player (-z) is pi; the wind-up turns by 0.23333335 of the gap.
  EXPECT_NEAR(std::fabs(e.facing[0]), 0.23333335f * 3.1415927f, 1e-5f);
  w.sim.enemyAttackAnim = false;
  w.step();
  EXPECT_EQ(e.animState[0], kClipIdle);
}

TEST(EnemyStepTest, DyingStopsAtTheEndOfTheDeathClip) {
  World w;
  w.sim.enemyAnims = {EnemyAnimInfo{}};
  w.sim.enemyAnims[0].clipSeconds[kClipDeath] = 0.5f;
  w.sim.addEnemy(spawnAt(90.0f, 90.0f));  // far from the focus
  w.sim.enemies.state[0] = kEnemyDying;
  w.sim.enemies.animTime[0] = 0.45f;
  w.sim.enemies.velX[0] = 2.0f;
  w.step(10);
  const EnemyColumns& e = w.sim.enemies;
  EXPECT_EQ(e.animState[0], kClipDeath);
  EXPECT_FLOAT_EQ(e.shownAnimTime[0], 0.49f);
  EXPECT_FLOAT_EQ(e.animTime[0], 0.45f + 10.0f * kEnemyStepDt);
  EXPECT_EQ(e.velX[0], 0.0f);
  EXPECT_EQ(e.x[0], 90.0f);
  EXPECT_EQ(e.far[0], 0);
  EXPECT_EQ(w.sim.farCount, 0);
  w.sim.enemyDeathAnim = false;
  w.step();
  EXPECT_EQ(e.animState[0], kClipIdle);
}

TEST(EnemyStepTest, FarEnemiesRefreshTheShownTimeOnTheirParity) {
  World w;
  w.sim.addEnemy(spawnAt(90.0f, 50.0f));
  w.sim.addEnemy(spawnAt(90.0f, 52.0f));
  w.sim.addEnemy(spawnAt(60.0f, 50.0f));  // within 25 m
  w.sim.enemies.lodParity[0] = 0;
  w.sim.enemies.lodParity[1] = 1;
  const EnemyColumns& e = w.sim.enemies;
  for (int k = 0; k < 4; ++k) {
    const float shown0 = e.shownAnimTime[0];
    const float shown1 = e.shownAnimTime[1];
    w.step();
    const bool even = w.sim.frame % 2 == 0;
    EXPECT_EQ(e.far[0], 1);
    EXPECT_EQ(e.far[2], 0);
    EXPECT_EQ(w.sim.farCount, 2);
    EXPECT_EQ(e.shownAnimTime[0], even ? e.animTime[0] : shown0) << w.sim.frame;
    EXPECT_EQ(e.shownAnimTime[1], even ? shown1 : e.animTime[1]) << w.sim.frame;
    EXPECT_EQ(e.shownAnimTime[2], e.animTime[2]);
  }
  w.sim.farLod = false;
  w.step();
  EXPECT_EQ(w.sim.farCount, 0);
  EXPECT_EQ(e.far[0], 0);
}

TEST(EnemyStepTest, HeightFollowsTheGroundWithLimits) {
  // A 10 m cliff: x below 50 is at 10 m, from 51 on at 0.
  World w;
  w.map = makeMap(100, [](int32_t i, int32_t) { return i <= 50 ? 10.0f : 0.0f; });
  w.sim.setMap(&w.map);
  w.sim.playerX = 90.0f;
  w.sim.addEnemy(spawnAt(52.0f, 50.0f));
  w.sim.enemies.prevY[0] = w.sim.enemies.y[0] = 10.0f;  // standing on the edge, stepping down
  w.step();
  EXPECT_FLOAT_EQ(w.sim.enemies.y[0], 10.0f - 0.23333333f);
  // A rise of 5 m: taken at once except the last 3 m.
  w.sim.enemies.y[0] = -5.0f;
  w.step();
  EXPECT_FLOAT_EQ(w.sim.enemies.y[0], -3.0f);
  w.step();
  EXPECT_FLOAT_EQ(w.sim.enemies.y[0], -2.85f);
}

TEST(EnemyStepTest, UnknownAnimationIndexUsesDefaults) {
  World w;
  w.sim.enemyAnims = {EnemyAnimInfo{}};
  w.sim.enemyAnims[0].radius = 2.0f;  // cell 4 m
  EnemySpawn s = spawnAt(20.0f, 50.0f);
  s.animIndex = 200;
  w.sim.addEnemy(s);
  w.sim.enemies.state[0] = kEnemyDying;
  w.sim.enemies.animTime[0] = 5.0f;
  w.step();
  EXPECT_FLOAT_EQ(w.sim.enemies.shownAnimTime[0], 0.98f);  // default death clip of 1 s
  EXPECT_FLOAT_EQ(w.sim.hash.cell, 4.0f);
}

TEST(EnemyStepTest, AreaQueriesMatchBruteForce) {
  World w;
  std::mt19937 gen(7);
  std::uniform_real_distribution<float> pos(2.0f, 98.0f);
  for (int k = 0; k < 600; ++k) w.sim.addEnemy(spawnAt(pos(gen), pos(gen)));
  w.step();
  const EnemyHash& hash = w.sim.hash;
  EXPECT_EQ(hash.mask, 2047u);
  for (float r : {0.3f, 1.0f, 2.5f, 4.0f, 12.0f}) {
    for (int q = 0; q < 20; ++q) {
      const P2 c{pos(gen), pos(gen)};
      std::vector<uint32_t> found;
      hash.forEachInRadius(c, r, found);
      std::sort(found.begin(), found.end());
      std::vector<uint32_t> expected;
      for (uint32_t i = 0; i < hash.points.size(); ++i) {
        const float dx = hash.points[i].x - c.x, dz = hash.points[i].z - c.z;
        if (dx * dx + dz * dz <= r * r) expected.push_back(i);
      }
      ASSERT_EQ(found, expected) << "radius " << r;
    }
  }
  // The contact pass hands over only rows that still exist.
  std::vector<uint32_t> contacts;
  hash.queryRadius({50.0f, 50.0f}, 300, [&](uint32_t row) { contacts.push_back(row); });
  std::vector<uint32_t> all;
  hash.forEachInRadius({50.0f, 50.0f}, 4.0f, all);
  all.erase(std::remove_if(all.begin(), all.end(), [](uint32_t row) { return row >= 300; }), all.end());
  EXPECT_EQ(contacts, all);
}

TEST(EnemyStepTest, DefaultRadiusMakesMetreCellsAndBruteForceContactQueries) {
  World w;
  w.sim.addEnemy(spawnAt(50.0f, 52.0f));
  w.sim.addEnemy(spawnAt(50.0f, 56.0f));
  w.step();
  EXPECT_EQ(w.sim.hash.cell, 1.0f);
  // 4 m at 1 m cells spans 9 x 9 = 81 cells: every point is tested, rows ascending.
  std::vector<uint32_t> rows;
  w.sim.hash.queryRadius({50.0f, 50.0f}, 2, [&](uint32_t row) { rows.push_back(row); });
  EXPECT_EQ(rows, std::vector<uint32_t>{0});
}

// Every column of two hordes, compared bit for bit.
void expectSameColumns(EnemyColumns& a, EnemyColumns& b) {
  int column = 0;
  std::vector<std::vector<unsigned char>> bytesA, bytesB;
  auto collect = [](std::vector<std::vector<unsigned char>>& out) {
    return [&out](auto& v) {
      std::vector<unsigned char> bytes(v.size() * sizeof(v[0]));
      if (!v.empty()) std::memcpy(bytes.data(), v.data(), bytes.size());
      out.push_back(std::move(bytes));
    };
  };
  a.forEachColumn(collect(bytesA));
  b.forEachColumn(collect(bytesB));
  ASSERT_EQ(bytesA.size(), bytesB.size());
  for (; column < static_cast<int>(bytesA.size()); ++column) EXPECT_EQ(bytesA[column], bytesB[column]) << column;
}

TEST(EnemyStepTest, ParallelStepEqualsOneWorker) {
  MapData map = makeMap(200, [](int32_t i, int32_t j) { return 3.0f * std::sin(0.1f * i) + 0.05f * j; });
  std::mt19937 gen(3);
  std::uniform_real_distribution<float> pos(5.0f, 195.0f);
  for (int k = 0; k < 60; ++k) addRound(map, pos(gen), pos(gen), 1.0f, 0.0f, 3.0f, k % 2 == 0);
  map.buildColliderGrid();

  // Every task-thread count from 2 to 8 against the caller alone.
  for (uint32_t threads = 2; threads <= 8; ++threads) {
    SCOPED_TRACE(threads);
    TaskScheduler many(threads);
    TaskScheduler one(1);
    Simulation a(&many);
    Simulation b(&one);
    for (Simulation* sim : {&a, &b}) {
      sim->enemyAnims = {EnemyAnimInfo{}, EnemyAnimInfo{}};
      sim->enemyAnims[1].radius = 0.8f;
      sim->setMap(&map);
    }
    std::mt19937 spawnGen(11);
    for (int k = 0; k < 1400; ++k) {
      EnemySpawn s = spawnAt(pos(spawnGen), pos(spawnGen), 2.0f + static_cast<float>(k % 5));
      s.animIndex = static_cast<uint8_t>(k % 3);
      s.radius = k % 2 ? 0.5f : 0.8f;
      a.addEnemy(s);
      b.addEnemy(s);
    }
    for (int k = 0; k < 1400; k += 7) {
      for (Simulation* sim : {&a, &b}) {
        sim->enemies.state[k] = static_cast<uint8_t>(k % 4);
        sim->enemies.dashSpeed[k] = 9.0f;
        sim->enemies.dashDirX[k] = 0.6f;
        sim->enemies.dashDirZ[k] = 0.8f;
      }
    }
    for (int k = 0; k < 40; ++k) {
      const P2 move{std::cos(0.1f * k), std::sin(0.1f * k)};
      a.step(move, {a.playerX, a.playerZ});
      b.step(move, {b.playerX, b.playerZ});
      ASSERT_EQ(a.touching, b.touching);
      ASSERT_EQ(a.farCount, b.farCount);
    }
    EXPECT_GT(a.farCount, 0);
    expectSameColumns(a.enemies, b.enemies);
    EXPECT_EQ(a.playerX, b.playerX);
  }
}

}  // namespace
}  // namespace ve
