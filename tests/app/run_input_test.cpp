// The run's input each frame: the keyboard walk relative to the camera and the automation options.
#include "app/run_input.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "gamedata/camera_settings.hpp"
#include "render/camera_rig.hpp"
#include "run/angle.hpp"
#include "tests/run/run_fixtures.hpp"

namespace ve {
namespace {

// Each row gives the W, S, A and D flags, a camera yaw and the expected x and z of the walk
// vector. At yaw 0, W gives (-1, 0) and D gives (0, 1), so the keys map onto the map's x/z plane
// by camera yaw.
TEST(KeyboardMoveVector, RelativeToTheCameraAndOfUnitLength) {
  struct Case {
    bool w, s, a, d;
    float yaw;
    float x, z;
  };
  // Each component of a unit-length diagonal: W plus A at yaw 0 sums (-1, 0) and (0, -1), and
  // normalising gives (-r, -r) with r ≈ 0.7071.
  const float r = std::sqrt(0.5f);
  const Case cases[] = {
      {true, false, false, false, 0.0f, -1.0f, 0.0f},  // forward looks away from the eye
      {false, true, false, false, 0.0f, 1.0f, 0.0f},
      {false, false, false, true, 0.0f, 0.0f, 1.0f},
      {false, false, true, false, 0.0f, 0.0f, -1.0f},
      {true, true, false, false, 0.0f, 0.0f, 0.0f},  // W and S cancel
      {true, false, true, false, 0.0f, -r, -r},      // the diagonal has unit length
      {true, false, false, false, kHalfTurn / 2, 0.0f, -1.0f},
      {false, false, false, false, 1.0f, 0.0f, 0.0f},
  };
  // The last two rows cover rotation and the empty case. W at yaw kHalfTurn / 2 must give (0, -1),
  // and no key at yaw 1 must give exactly zero rather than a normalised vector.
  for (const Case& c : cases) {
    const P2 move = keyboardMoveVector(c.w, c.s, c.a, c.d, c.yaw);
    // The four key flags and the yaw go into the message so a failing row can be told apart.
    EXPECT_NEAR(move.x, c.x, 1e-6f) << c.w << c.s << c.a << c.d << " " << c.yaw;
    EXPECT_NEAR(move.z, c.z, 1e-6f) << c.w << c.s << c.a << c.d << " " << c.yaw;
  }
}

TEST(AutoMoveVector, CirclesTheSpawnAndHeadsForAnOpenPortal) {
  test::World world;  // player on the spawn (50, 50)
  float phase = 0.0f;
  // A 0.4 s frame moves the phase from 0 to 0.1. The goal then lies on a 30 m circle round the
  // spawn, so from the spawn the unit walk vector is (cos 0.1, sin 0.1).
  const P2 move = autoMoveVector(phase, 0.4, world.map, world.sim, false, {});
  EXPECT_FLOAT_EQ(phase, 0.1f);
  // The goal is 30 m from the spawn at angle 0.1.
  EXPECT_NEAR(move.x, std::cos(0.1f), 1e-5f);
  EXPECT_NEAR(move.z, std::sin(0.1f), 1e-5f);

  // With a frame time of 0 the phase stays at 0.1. With the portal flag set, the player at (50,
  // 50) walks straight at the portal 10 m away at (50, 40), and the vector is normalised to (0,
  // -1).
  const P2 toPortal = autoMoveVector(phase, 0.0, world.map, world.sim, true, {50.0f, 40.0f});
  EXPECT_NEAR(toPortal.x, 0.0f, 1e-6f);
  EXPECT_NEAR(toPortal.z, -1.0f, 1e-6f);
  // Standing exactly on the portal leaves a zero offset, and the x component must come back as 0.
  const P2 onPortal = autoMoveVector(phase, 0.0, world.map, world.sim, true, {50.0f, 50.0f});
  EXPECT_FLOAT_EQ(onPortal.x, 0.0f);

  // At the goal the walk stops.
  world.sim.playerX = 50.0f + 30.0f * std::cos(phase);
  world.sim.playerZ = 50.0f + 30.0f * std::sin(phase);
  const P2 there = autoMoveVector(phase, 0.0, world.map, world.sim, false, {});
  EXPECT_FLOAT_EQ(there.x, 0.0f);
  EXPECT_FLOAT_EQ(there.z, 0.0f);
}

TEST(JumpDemo, HoldsJumpForTheFirstEightTenthsOfEveryTwoSeconds) {
  // Times are in seconds, and the cases bracket the 0.8 boundary. 0.79 is held and 0.8 is not,
  // while 2.1 is 0.1 s into the next two-second cycle.
  EXPECT_TRUE(jumpDemoHeld(0.0));
  EXPECT_TRUE(jumpDemoHeld(0.79));
  EXPECT_FALSE(jumpDemoHeld(0.8));
  EXPECT_FALSE(jumpDemoHeld(1.99));
  EXPECT_TRUE(jumpDemoHeld(2.1));
}

TEST(SeekChest, PutsThePlayerBesideTheFirstChestUntilAnItemIsFound) {
  RunSetup setup;
  // Two chests are given. The player must land by the first, at its x plus 0.5 and its z, with the
  // previous position set to match.
  setup.chests = {{20.0f, 30.0f}, {60.0f, 60.0f}};
  test::RunWorld w(test::quietRules(), setup);
  seekChest(w.sim(), w.world.map, *w.run);
  EXPECT_FLOAT_EQ(w.sim().playerX, 20.5f);
  EXPECT_FLOAT_EQ(w.sim().playerZ, 30.0f);
  EXPECT_FLOAT_EQ(w.sim().playerPrevX, 20.5f);
  // Once rewards.items holds an entry, seekChest leaves the player alone, as playerX staying at 1
  // shows.
  w.run->rewards.items.push_back(7);
  w.sim().playerX = 1.0f;
  seekChest(w.sim(), w.world.map, *w.run);
  EXPECT_FLOAT_EQ(w.sim().playerX, 1.0f);
}

TEST(SeekLifestone, JumpsNextToAFarStoneThenWalksAndStopsClose) {
  RunSetup setup;
  setup.lifestones = {{80.0f, 50.0f}, {10.0f, 10.0f}};
  test::RunWorld w(test::quietRules(), setup);  // player at (50, 50)
  ASSERT_EQ(w.run->lifestones.size(), 2u);
  // move starts non-zero so the test proves that seekLifestone overwrites it.
  P2 move{9.0f, 9.0f};
  ASSERT_TRUE(seekLifestone(w.sim(), w.world.map, *w.run, move));
  // The stone at (80, 50) is 30 m from the player. The player is moved 9 m east of it, to 89, and
  // the walk points west along (-1, 0) towards it.
  EXPECT_FLOAT_EQ(w.sim().playerX, 89.0f);  // 30 m away: put 9 m east of it
  EXPECT_FLOAT_EQ(w.sim().playerPrevX, 89.0f);
  EXPECT_NEAR(move.x, -1.0f, 1e-6f);
  EXPECT_NEAR(move.z, 0.0f, 1e-6f);

  // At x 81 the player is 1 m from the stone, so seekLifestone still returns true but zeroes the
  // walk.
  w.sim().playerX = 81.0f;  // within 1.8 m: stand still
  ASSERT_TRUE(seekLifestone(w.sim(), w.world.map, *w.run, move));
  EXPECT_FLOAT_EQ(move.x, 0.0f);
  EXPECT_FLOAT_EQ(move.z, 0.0f);

  // Used stones are passed over; with none left nothing changes.
  w.run->lifestones[0].used = 1;
  // The first stone is used, so the target is the second at (10, 10). From (15, 10) that lies 5 m
  // west, and move.x becomes -1.
  w.sim().playerX = 15.0f;
  w.sim().playerZ = 10.0f;
  ASSERT_TRUE(seekLifestone(w.sim(), w.world.map, *w.run, move));
  EXPECT_NEAR(move.x, -1.0f, 1e-6f);
  w.run->lifestones[1].used = 1;
  // With both stones used it returns false and leaves the old (0.25, 0.5) in move.
  move = {0.25f, 0.5f};
  EXPECT_FALSE(seekLifestone(w.sim(), w.world.map, *w.run, move));
  EXPECT_FLOAT_EQ(move.x, 0.25f);
}

// Gives the final boss model slot 0, which these tests rely on before spawnFinalBoss makes the
// boss active.
RunSetup withBossModel() {
  RunSetup setup;
  setup.bossModelSlot = 0;
  return setup;
}

TEST(KillBossCountdown, CountsFrameTimeWhileTheBossLives) {
  test::RunWorld w(test::quietRules(), withBossModel());
  w.run->spawnFinalBoss();
  ASSERT_TRUE(w.run->bossActive);
  float countdown = -1.0f;
  killBossCountdown(*w.run, countdown, -1.0f, 0.1);  // option absent
  EXPECT_FLOAT_EQ(countdown, -1.0f);
  // An option of -1 leaves the countdown at -1. With option 0.25 and 0.1 s frames, the first call
  // gives 0.15 and the second 0.05 with the boss alive; the third goes below zero and drops the
  // boss's health to 0 or less.
  killBossCountdown(*w.run, countdown, 0.25f, 0.1);
  EXPECT_FLOAT_EQ(countdown, 0.15f);
  killBossCountdown(*w.run, countdown, 0.25f, 0.1);
  const int32_t boss = w.run->bossIndex;
  ASSERT_GE(boss, 0);
  EXPECT_GT(w.sim().enemies.health[static_cast<size_t>(boss)], 0.0f);
  killBossCountdown(*w.run, countdown, 0.25f, 0.1);
  EXPECT_LE(w.sim().enemies.health[static_cast<size_t>(boss)], 0.0f);
}

TEST(KillBossCountdown, ZeroKillsTheBossOnItsFirstFrame) {
  test::RunWorld w(test::quietRules(), withBossModel());
  w.run->spawnFinalBoss();
  ASSERT_TRUE(w.run->bossActive);
  float countdown = -1.0f;
  // An option of 0 kills the boss within the first call, even with a 16 ms frame.
  killBossCountdown(*w.run, countdown, 0.0f, 0.016);
  EXPECT_LE(w.sim().enemies.health[static_cast<size_t>(w.run->bossIndex)], 0.0f);
}

TEST(PlaceCameraInTree, SitsInsideTheTallTreeNearestTheSpawn) {
  // Tree heights are footprint height times scale. Model 1 at (52, 50) is 4 m, model 2 at (60, 50)
  // and half scale is 5 m and 10 m away, and model 2 at (70, 50) is 10 m and 20 m away.
  MapData map = test::flatMap(100, 2.0f);  // spawn (50, 50), ground 2 m up
  const auto tree = [&](float x, float z, float scale, uint32_t model) {
    Placement p;
    p.model = model;
    p.x = x;
    p.z = z;
    p.y = 2.0f;
    p.scale = scale;
    p.category = PlacementCategory::Tree;
    map.placements.push_back(p);
  };
  tree(52.0f, 50.0f, 1.0f, 1);  // 4 m: too short
  tree(70.0f, 50.0f, 1.0f, 2);  // 10 m
  tree(60.0f, 50.0f, 0.5f, 2);  // 5 m at half scale: tall enough and nearer
  Simulation sim(nullptr);
  sim.setMap(&map);
  // Model 1 is 4 m tall and every other model 10 m, and all footprints are valid.
  const FootprintProvider footprints = [](uint32_t id) {
    ModelFootprint f;
    f.height = id == 1 ? 4.0f : 10.0f;
    f.valid = true;
    return f;
  };
  CameraRig camera;
  CameraSettings block;
  block.maxDistance = 3.0f;
  ASSERT_TRUE(placeCameraInTree(sim, map, footprints, camera, block));
  // The chosen tree at x 60 holds the camera, and the player is placed 9 m east at (69, 50) on the
  // 2 m ground. That 9 m is the 81 under the square root below.
  EXPECT_FLOAT_EQ(sim.playerX, 69.0f);
  EXPECT_FLOAT_EQ(sim.playerZ, 50.0f);
  EXPECT_FLOAT_EQ(sim.playerY, 2.0f);
  // The camera sits at 70% of the 5 m tree above the ground (3.5 + 2 = 5.5). The target is 1.2 m
  // above the player (3.2), so d = 2.3.
  const float d = 5.0f * 0.7f + 2.0f - (2.0f + 1.2f);  // 2.3 m above the camera target
  EXPECT_FLOAT_EQ(camera.distance, std::sqrt(d * d + 81.0f));
  EXPECT_FLOAT_EQ(camera.pitch, std::asin(d / camera.distance));
  EXPECT_FLOAT_EQ(camera.yaw, kHalfTurn);
  // The settings' maxDistance is raised to the new camera distance, which is about 9.29 m here.
  EXPECT_FLOAT_EQ(block.maxDistance, camera.distance);

  // Only the 4 m tree is left, too short for any pick, so placeCameraInTree returns false.
  map.placements.resize(1);
  EXPECT_FALSE(placeCameraInTree(sim, map, footprints, camera, block));
}

}  // namespace
}  // namespace ve
