#include "run/simulation.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "tests/run/world_fixtures.hpp"

namespace ve {
namespace {

using test::addBox;
using test::addRound;
using test::flatMap;
using test::makeMap;
using test::spawnAt;
using test::startJump;
using test::World;

constexpr float kSimulationDt = 1.0f / 60.0f;

TEST(SimulationTest, Defaults) {
  Simulation sim(nullptr);
  EXPECT_FLOAT_EQ(sim.separationScale, 1.0f);
  EXPECT_FLOAT_EQ(sim.separationWeight, 8.0f);
  EXPECT_FLOAT_EQ(sim.contactSlack, 0.6f);
  EXPECT_FLOAT_EQ(sim.steerAccel, 10.0f);
  EXPECT_TRUE(sim.farLod);
  EXPECT_FLOAT_EQ(sim.farLodDistance, 25.0f);
  EXPECT_FLOAT_EQ(sim.moveSpeed, 5.0f);
  EXPECT_FLOAT_EQ(sim.gravity, 22.0f);
  EXPECT_FLOAT_EQ(sim.airControl, 5.0f);
  EXPECT_FLOAT_EQ(sim.stepUp, 0.35f);
  EXPECT_TRUE(sim.grounded);
  EXPECT_EQ(sim.hash.mask, 63u);
  EXPECT_EQ(sim.map, nullptr);
  std::mt19937 reference(1234);
  EXPECT_EQ(sim.rng(), reference());
}

TEST(SimulationTest, SetMapSeatsThePlayerAndEmptiesTheHorde) {
  MapData map = makeMap(60, [](int32_t i, int32_t) { return 0.1f * static_cast<float>(i); });
  Simulation sim(nullptr);
  sim.addEnemy(spawnAt(1.0f, 1.0f));
  sim.playerX = 9.0f;
  sim.grounded = false;
  sim.velY = 3.0f;
  sim.moveSpeed = 7.0f;
  sim.setMap(&map);
  EXPECT_EQ(sim.enemies.size(), 0u);
  EXPECT_EQ(sim.registry.size(), 0u);
  EXPECT_EQ(sim.playerX, 30.0f);
  EXPECT_EQ(sim.playerPrevZ, 30.0f);
  EXPECT_FLOAT_EQ(sim.playerY, 3.0f);
  EXPECT_FLOAT_EQ(sim.playerPrevY, 3.0f);
  EXPECT_TRUE(sim.grounded);
  EXPECT_EQ(sim.velY, 0.0f);
  EXPECT_EQ(sim.moveSpeed, 7.0f);  // tuning stays
}

TEST(SimulationTest, AddEnemyClampsFacesThePlayerAndDrawsPhases) {
  MapData map = flatMap(600, 2.0f);
  Simulation sim(nullptr);
  sim.setMap(&map);
  std::mt19937 reference(1234);
  EnemySpawn s = spawnAt(1.0f, 599.0f);
  s.radius = 0.7f, s.scale = 1.5f, s.kind = 2, s.flags = 9, s.tint = {0.5f, 0.6f, 0.7f}, s.animIndex = 3;
  const uint32_t row = sim.addEnemy(s);
  EXPECT_EQ(row, 0u);
  const EnemyColumns& e = sim.enemies;
  EXPECT_EQ(e.x[0], 4.0f);
  EXPECT_EQ(e.z[0], 596.0f);
  EXPECT_EQ(e.y[0], 2.0f);
  EXPECT_EQ(e.prevZ[0], 596.0f);
  EXPECT_FLOAT_EQ(e.facing[0], std::atan2(4.0f - 300.0f, 300.0f - 596.0f));
  const float phase = static_cast<float>(reference() >> 8) * (1.0f / 8388608.0f);
  EXPECT_EQ(e.animTime[0], phase);
  EXPECT_EQ(e.shownAnimTime[0], phase);
  EXPECT_EQ(e.lodParity[0], reference() & 1u);
  EXPECT_EQ(e.health[0], 10.0f);
  EXPECT_EQ(e.maxHealth[0], 10.0f);
  EXPECT_EQ(e.flags[0], 9);
  EXPECT_EQ(e.tintB[0], 0.7f);
  EXPECT_EQ(sim.registry.get(e.entity[0]).index, 0u);

  Simulation free(nullptr);  // without a map: no clamp, height 0
  free.addEnemy(spawnAt(-50.0f, 700.0f));
  EXPECT_EQ(free.enemies.x[0], -50.0f);
  EXPECT_EQ(free.enemies.y[0], 0.0f);
}

TEST(SimulationTest, RemoveEnemyMovesTheLastRow) {
  Simulation sim(nullptr);
  for (int i = 0; i < 3; ++i) sim.addEnemy(spawnAt(10.0f * static_cast<float>(i + 1), 5.0f));
  const Entity first = sim.enemies.entity[0];
  const Entity last = sim.enemies.entity[2];
  sim.removeEnemy(0);
  ASSERT_EQ(sim.enemies.size(), 2u);
  EXPECT_EQ(sim.enemies.x[0], 30.0f);
  EXPECT_EQ(sim.enemies.entity[0], last);
  EXPECT_EQ(sim.registry.get(last).index, 0u);
  EXPECT_FALSE(sim.registry.valid(first));
  // Every column shrank together.
  EXPECT_EQ(sim.enemies.flash.size(), 2u);
  EXPECT_EQ(sim.enemies.entity.size(), 2u);
  sim.removeEnemy(1);  // the last row: only shrinks
  EXPECT_EQ(sim.enemies.size(), 1u);
  EXPECT_EQ(sim.enemies.x[0], 30.0f);
  EXPECT_EQ(sim.registry.size(), 1u);
}

TEST(SimulationTest, WalkTurnAndAnimate) {
  World w(flatMap(60));
  Simulation& sim = w.sim;
  sim.step({1.0f, 0.0f}, {30.0f, 30.0f});
  EXPECT_EQ(sim.frame, 1u);
  EXPECT_FLOAT_EQ(sim.playerX, 30.0f + 5.0f * kSimulationDt);
  EXPECT_EQ(sim.playerPrevX, 30.0f);
  EXPECT_FLOAT_EQ(sim.playerVelX, 5.0f);
  EXPECT_FLOAT_EQ(sim.playerFacing, 0.2f * -1.5707964f);
  EXPECT_EQ(sim.playerAnimState, 2);
  EXPECT_FLOAT_EQ(sim.playerAnimTime, kSimulationDt);

  // A tiny input moves without turning or animating.
  const float facing = sim.playerFacing;
  sim.step({0.0f, 0.005f}, {30.0f, 30.0f});
  EXPECT_FLOAT_EQ(sim.playerZ, 30.0f + 5.0f * 0.005f * kSimulationDt);
  EXPECT_EQ(sim.playerFacing, facing);
  EXPECT_EQ(sim.playerPrevFacing, facing);
  EXPECT_EQ(sim.playerAnimState, 0);
}

TEST(SimulationTest, FrozenKeepsTheImpulse) {
  World w(flatMap(60));
  Simulation& sim = w.sim;
  sim.frozen = true;
  sim.impulseX = 6.0f;
  sim.step({1.0f, 0.0f}, {});
  EXPECT_FLOAT_EQ(sim.playerX, 30.0f + 6.0f * kSimulationDt);
  EXPECT_FLOAT_EQ(sim.impulseX, 5.4f);
  EXPECT_EQ(sim.playerAnimState, 0);
}

TEST(SimulationTest, WithoutAMapMovesByVelocityOnly) {
  Simulation sim(nullptr);
  sim.playerX = -100.0f;
  sim.grounded = false;
  sim.velY = 5.0f;
  sim.step({0.0f, -1.0f}, {});
  EXPECT_FLOAT_EQ(sim.playerX, -100.0f);
  EXPECT_FLOAT_EQ(sim.playerZ, -5.0f * kSimulationDt);
  EXPECT_EQ(sim.playerY, 0.0f);
  EXPECT_EQ(sim.velY, 5.0f);
}

TEST(SimulationTest, ClampedToTheMap) {
  World w(flatMap(60));
  Simulation& sim = w.sim;
  sim.playerX = 1.02f;
  sim.step({-1.0f, 0.0f}, {});
  EXPECT_EQ(sim.playerX, 1.0f);
}

TEST(SimulationTest, SteepSlopeSlidesAlongTheContourOrStops) {
  MapData map = makeMap(60, [](int32_t i, int32_t) { return 2.0f * static_cast<float>(i); });
  Simulation sim(nullptr);
  sim.setMap(&map);
  const float y0 = sim.playerY;
  sim.step({1.0f, 0.0f}, {});  // straight up a slope of 2: stops
  EXPECT_EQ(sim.playerX, 30.0f);
  EXPECT_EQ(sim.playerZ, 30.0f);
  EXPECT_EQ(sim.playerY, y0);
  const float diagonal = std::sqrt(0.5f);
  sim.step({diagonal, diagonal}, {});  // only the level part remains
  EXPECT_FLOAT_EQ(sim.playerX, 30.0f);
  EXPECT_FLOAT_EQ(sim.playerZ, 30.0f + 5.0f * diagonal * kSimulationDt);
  sim.step({-1.0f, 0.0f}, {});  // downhill is free
  EXPECT_FLOAT_EQ(sim.playerX, 30.0f - 5.0f * kSimulationDt);
}

// A 120 m map, level up to x = 60 and rising beyond it by `grade` per metre.
MapData footOfASlope(float grade) {
  return makeMap(120,
                 [grade](int32_t i, int32_t) { return grade * static_cast<float>(std::max(i - 60, 0)); });
}

// Walking into a slope at an angle from straight uphill, with or without a full jump whenever the
// stamina allows one (every 3 s): a slant across ground steeper than maxSlope rises gently per
// metre walked but must not climb it, nor must jumps, each landing on the face higher up;
// walkable ground is climbed at any angle.
TEST(SimulationTest, GroundTooSteepToClimbIsClimbedNeitherAtASlantNorByJumps) {
  struct Case {
    float grade, degrees;
    bool jumps, climbs;
  } cases[] = {
      {2.0f, 0.0f, false, false},  {2.0f, 60.0f, false, false}, {2.0f, 70.0f, false, false},
      {2.0f, 75.0f, false, false}, {2.0f, 80.0f, false, false}, {0.5f, 0.0f, false, true},
      {0.5f, 75.0f, false, true},  {2.0f, 0.0f, true, false},   {2.0f, 60.0f, true, false},
      {0.5f, 0.0f, true, true},
  };
  for (const Case& c : cases) {
    const MapData map = footOfASlope(c.grade);
    Simulation sim(nullptr);
    sim.setMap(&map);
    sim.playerX = sim.playerPrevX = 59.0f;
    sim.playerZ = sim.playerPrevZ = 10.0f;
    sim.playerY = sim.playerPrevY = 0.0f;
    const float angle = c.degrees * 0.017453292f;
    float highest = 0.0f;
    for (int k = 0; k < 60 * 30; ++k) {
      if (c.jumps && k % 180 == 179 && sim.grounded) startJump(sim, 2.4f);
      sim.step({std::cos(angle), std::sin(angle)}, {});
      if (sim.grounded) highest = std::max(highest, sim.playerY);
    }
    const std::string where =
        std::to_string(c.grade) + " at " + std::to_string(c.degrees) + (c.jumps ? " jumping" : "");
    if (c.climbs) {
      EXPECT_GT(highest, 5.0f) << where;
    } else {
      // A step may touch the foot of the slope, no more.
      EXPECT_LT(highest, 0.25f) << where;
      EXPECT_LT(sim.playerX, 60.5f) << where;
    }
  }
}

// Inside a round wall rising 2 m per metre, walking on and on into it at a slant from straight out:
// each slide along the contour at the player's feet heads a little up the curved face, and slide
// after slide must not creep up it. A step may touch the foot of the wall, no more.
TEST(SimulationTest, SlidesAlongACurvedFaceDoNotCreepUpIt) {
  for (const float radius : {20.0f, 40.0f}) {
    const MapData map = makeMap(120, [radius](int32_t i, int32_t j) {
      return 2.0f *
             std::max(std::hypot(static_cast<float>(i) - 60.0f, static_cast<float>(j) - 60.0f) - radius,
                      0.0f);
    });
    for (const float degrees : {45.0f, 60.0f, 75.0f, 80.0f, 85.0f}) {
      Simulation sim(nullptr);
      sim.setMap(&map);
      sim.playerX = sim.playerPrevX = 60.0f + radius - 1.0f;
      sim.playerZ = sim.playerPrevZ = 60.0f;
      sim.playerY = sim.playerPrevY = 0.0f;
      const float c = std::cos(degrees * 0.017453292f), s = std::sin(degrees * 0.017453292f);
      float highest = 0.0f;
      for (int k = 0; k < 60 * 30; ++k) {
        const float ox = sim.playerX - 60.0f, oz = sim.playerZ - 60.0f, out = std::hypot(ox, oz);
        sim.step({(c * ox - s * oz) / out, (s * ox + c * oz) / out}, {});
        if (sim.grounded) highest = std::max(highest, sim.playerY);
      }
      EXPECT_LT(highest, 0.5f) << "radius " << radius << " at " << degrees;
    }
  }
}

// A jump carries the player toward a slope: it lands where its feet come down on the ground, never
// lifted up a hillside it flew into higher than the jump took it.
TEST(SimulationTest, AJumpIntoGroundTooSteepToClimbRisesNoHigherThanTheJump) {
  struct Case {
    float grade;
    float lowestLandingX;  // where the jump comes down at the least: at the cliff's foot it leaves
  } cases[] = {{2.0f, 59.9f}, {0.5f, 63.0f}};
  const float jump = 2.4f;
  for (const Case& c : cases) {
    const MapData map = footOfASlope(c.grade);
    Simulation sim(nullptr);
    sim.setMap(&map);
    sim.moveSpeed = 6.7f;
    sim.playerX = sim.playerPrevX = 59.9f;
    sim.playerY = sim.playerPrevY = 0.0f;
    sim.step({1.0f, 0.0f}, {});
    startJump(sim, jump);
    float highest = 0.0f;
    for (int k = 0; k < 180 && !sim.landed; ++k) {
      sim.step({1.0f, 0.0f}, {});
      highest = std::max(highest, sim.playerY);
    }
    ASSERT_TRUE(sim.landed) << c.grade;
    EXPECT_LE(sim.playerY, jump + 0.05f) << c.grade;
    EXPECT_LE(highest, jump + 0.05f) << c.grade;
    EXPECT_GE(sim.playerX, c.lowestLandingX) << c.grade;
  }
}

TEST(SimulationTest, CollidersAboveTheFeetPushOutSolidOrNot) {
  for (bool solid : {true, false}) {
    MapData map = flatMap(60);
    addBox(map, 33.0f, 30.0f, 1.0f, 1.0f, 0.0f, 0.3f, solid);
    addRound(map, 30.0f, 34.0f, 1.0f, 0.0f, 2.0f, solid);
    map.buildColliderGrid();
    Simulation sim(nullptr);
    sim.setMap(&map);
    for (int k = 0; k < 120; ++k) sim.step({1.0f, 0.0f}, {});
    // Against the box's face: one player radius short of x = 32.
    EXPECT_NEAR(sim.playerX, 32.0f - 0.45f, 1e-4f) << solid;
    EXPECT_NEAR(sim.playerZ, 30.0f, 1e-4f);
    EXPECT_EQ(sim.playerY, 0.0f);
    sim.playerX = 30.0f;
    for (int k = 0; k < 120; ++k) sim.step({0.0f, 1.0f}, {});
    EXPECT_NEAR(sim.playerZ, 34.0f - 1.45f, 1e-4f) << solid;
  }
}

TEST(SimulationTest, PointInsideABoxLeavesThroughTheNearerSide) {
  MapData map = flatMap(60);
  addBox(map, 30.0f, 30.0f, 2.0f, 1.0f, 0.0f, 2.0f, true);
  map.buildColliderGrid();
  Simulation sim(nullptr);
  sim.setMap(&map);
  sim.playerX = 30.5f;
  sim.playerZ = 30.2f;
  sim.playerY = 0.0f;
  sim.step({}, {});
  // The z side is nearer (0.8 m against 1.5 m): out along +z to the face plus the radius.
  EXPECT_FLOAT_EQ(sim.playerX, 30.5f);
  EXPECT_NEAR(sim.playerZ, 31.0f + 0.45f, 1e-5f);
}

TEST(SimulationTest, JumpOntoASolidTopAndLand) {
  MapData map = flatMap(60);
  addBox(map, 33.0f, 30.0f, 1.5f, 1.5f, 0.0f, 1.0f, true);
  map.buildColliderGrid();
  Simulation sim(nullptr);
  sim.setMap(&map);
  sim.step({1.0f, 0.0f}, {});
  // The run starts a jump: upward speed, the walking velocity carried, grounded cleared.
  sim.velY = 8.0f;
  sim.airVelX = sim.playerVelX;
  sim.airVelZ = sim.playerVelZ;
  sim.grounded = false;
  bool landedOnTop = false;
  for (int k = 0; k < 120 && !landedOnTop; ++k) {
    sim.step({1.0f, 0.0f}, {});
    if (sim.landed) {
      EXPECT_TRUE(sim.grounded);
      landedOnTop = sim.playerY == 1.0f;
      EXPECT_TRUE(landedOnTop) << "landed at " << sim.playerY << " x " << sim.playerX;
    }
  }
  ASSERT_TRUE(landedOnTop);
  EXPECT_GT(sim.playerX, 31.5f);
  EXPECT_EQ(sim.velY, 0.0f);
  sim.step({1.0f, 0.0f}, {});
  EXPECT_FALSE(sim.landed);  // true for one step only
  EXPECT_EQ(sim.playerY, 1.0f);
}

TEST(SimulationTest, NoLandingWhileStillRising) {
  World w(flatMap(60));
  Simulation& sim = w.sim;
  sim.playerY = -0.2f;  // below the ground, still rising
  sim.grounded = false;
  sim.velY = 1.0f;
  sim.step({}, {});
  EXPECT_FALSE(sim.grounded);
  EXPECT_FLOAT_EQ(sim.velY, 1.0f - 22.0f * kSimulationDt);
  sim.step({}, {});
  sim.step({}, {});
  EXPECT_TRUE(sim.grounded);  // velY fell to 0 or below in the third step
  EXPECT_TRUE(sim.landed);
  EXPECT_EQ(sim.playerY, 0.0f);
}

TEST(SimulationTest, LedgesSnapDownOrBecomeAFall) {
  struct Case {
    float ledge;
    bool staysGrounded;
  } cases[] = {{0.3f, true}, {1.0f, false}};
  for (const Case& c : cases) {
    MapData map = flatMap(60);
    addBox(map, 30.0f, 30.0f, 0.5f, 5.0f, 0.0f, c.ledge, true);
    map.buildColliderGrid();
    Simulation sim(nullptr);
    sim.setMap(&map);
    sim.playerY = c.ledge;  // standing on the top
    sim.playerX = 30.45f;
    sim.step({1.0f, 0.0f}, {});
    ASSERT_GT(sim.playerX, 30.5f);
    EXPECT_EQ(sim.grounded, c.staysGrounded) << c.ledge;
    if (c.staysGrounded) {
      EXPECT_EQ(sim.playerY, 0.0f);
    } else {
      EXPECT_FLOAT_EQ(sim.airVelX, 5.0f);
      EXPECT_FLOAT_EQ(sim.velY, -22.0f * kSimulationDt);
      EXPECT_FLOAT_EQ(sim.playerY, c.ledge - 22.0f * kSimulationDt * kSimulationDt);
    }
  }
}

}  // namespace
}  // namespace ve
