// The run camera: the block's clamps, orbit and zoom, the follow and its terrain clearance, and
// the F5 reload from game.json; and that the stands in view are drawn whole.
#include "app/camera_control.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "app/run_input.hpp"
#include "app/stands_map.hpp"
#include "gamedata/biome.hpp"
#include "gamedata/colosseum_settings.hpp"
#include "platform/gfx_math.hpp"
#include "render/frustum_planes.hpp"
#include "render/renderer.hpp"
#include "render/terrain_mesh.hpp"
#include "run/angle.hpp"
#include "run/map_generation.hpp"
#include "run/simulation.hpp"
#include "tests/run/world_fixtures.hpp"
#include "tests/support/temp_folder.hpp"

namespace ve {
namespace {

// The frames the game is watched in, 16:9.
constexpr float kAspect = 16.0f / 9.0f;

MapData flatMap(int32_t size, float height) {
  MapData map;
  map.size = size;
  map.verts = size + 1;
  map.heights.assign(static_cast<size_t>(map.verts) * static_cast<size_t>(map.verts), height);
  return map;
}

TEST(ApplyCameraSettings, BringsTheBlockIntoRange) {
  struct Case {
    float minDistance, maxDistance, minPitch, maxPitch, zoomStep;
    float wantMinDistance, wantMaxDistance, wantMinPitch, wantMaxPitch, wantZoomStep;
  };
  const Case cases[] = {
      {0.0f, 0.0f, 5.0f, 86.0f, 0.9f, 0.5f, 0.5f, 5.0f, 86.0f, 0.9f},      // distances floor at 0.5
      {5.0f, 60.0f, 50.0f, 30.0f, 0.9f, 5.0f, 60.0f, 30.0f, 30.0f, 0.9f},  // min above max: both max
      {5.0f, 60.0f, -200.0f, 120.0f, 1.0f, 5.0f, 60.0f, -89.0f, 89.0f, 0.999f},
      {5.0f, 2.0f, 5.0f, -100.0f, 0.1f, 5.0f, 5.0f, -89.0f, -89.0f, 0.5f},
  };
  for (const Case& c : cases) {
    CameraSettings block;
    block.minDistance = c.minDistance;
    block.maxDistance = c.maxDistance;
    block.minPitch = c.minPitch;
    block.maxPitch = c.maxPitch;
    block.zoomStep = c.zoomStep;
    CameraRig rig;
    applyCameraSettings(block, rig, false);
    EXPECT_FLOAT_EQ(block.minDistance, c.wantMinDistance);
    EXPECT_FLOAT_EQ(block.maxDistance, c.wantMaxDistance);
    EXPECT_FLOAT_EQ(block.minPitch, c.wantMinPitch);
    EXPECT_FLOAT_EQ(block.maxPitch, c.wantMaxPitch);
    EXPECT_FLOAT_EQ(block.zoomStep, c.wantZoomStep);
  }
}

TEST(ApplyCameraSettings, ResetTakesTheBlocksDistanceAndPitchAndKeepsTargetAndYaw) {
  CameraSettings block;  // distance 17, pitch 43 degrees, fov 55
  CameraRig rig{.targetX = 3.0f,
                .targetY = 4.0f,
                .targetZ = 5.0f,
                .distance = 2.0f,
                .yaw = 1.25f,
                .pitch = 0.1f,
                .fovDegrees = 30.0f};
  applyCameraSettings(block, rig, true);
  EXPECT_FLOAT_EQ(rig.distance, 17.0f);
  EXPECT_FLOAT_EQ(rig.pitch, 43.0f * 0.0174532942f);
  EXPECT_FLOAT_EQ(rig.fovDegrees, 55.0f);
  EXPECT_FLOAT_EQ(rig.yaw, 1.25f);
  EXPECT_FLOAT_EQ(rig.targetX, 3.0f);
  EXPECT_FLOAT_EQ(rig.targetZ, 5.0f);

  // Without reset only the clamps act: a rig beyond the limits is pulled back into them.
  rig.distance = 100.0f;
  rig.pitch = -1.0f;
  applyCameraSettings(block, rig, false);
  EXPECT_FLOAT_EQ(rig.distance, 60.0f);
  EXPECT_FLOAT_EQ(rig.pitch, 5.0f * 0.0174532942f);

  // A block with both distances 0 leaves the camera at 0.5 m.
  block.minDistance = 0.0f;
  block.maxDistance = 0.0f;
  applyCameraSettings(block, rig, true);
  EXPECT_FLOAT_EQ(rig.distance, 0.5f);
}

TEST(CameraMouse, OrbitTurnsAndClampsThePitchAndZoomScalesTheDistance) {
  CameraSettings block;
  CameraRig rig;
  applyCameraSettings(block, rig, true);
  const float yaw = rig.yaw;
  orbitCamera(rig, block, 100.0f, 0.0f);
  EXPECT_FLOAT_EQ(rig.yaw, yaw - 0.8f);
  orbitCamera(rig, block, 0.0f, 10000.0f);
  EXPECT_FLOAT_EQ(rig.pitch, 86.0f * 0.0174532942f);
  orbitCamera(rig, block, 0.0f, -10000.0f);
  EXPECT_FLOAT_EQ(rig.pitch, 5.0f * 0.0174532942f);

  CameraFollow follow;                   // nothing pulled in
  zoomCamera(rig, block, follow, 1.0f);  // forward: closer
  EXPECT_FLOAT_EQ(rig.distance, 17.0f * 0.9f);
  zoomCamera(rig, block, follow, -2.0f);
  EXPECT_NEAR(rig.distance, 17.0f / 0.9f, 1e-4f);
  zoomCamera(rig, block, follow, 100.0f);
  EXPECT_FLOAT_EQ(rig.distance, 5.0f);
  zoomCamera(rig, block, follow, -100.0f);
  EXPECT_FLOAT_EQ(rig.distance, 60.0f);
}

TEST(FollowCamera, WithoutSmoothingFollowsExactlyAndWithItEasesIn) {
  const MapData map = flatMap(100, 0.0f);
  CameraSettings block;
  CameraRig rig;
  applyCameraSettings(block, rig, true);
  CameraFollow follow{.snap = false};
  followCamera(rig, block, follow, 0.016f, 10.0f, 20.0f, 0.5f, map, kAspect);
  EXPECT_FLOAT_EQ(rig.targetX, 10.0f);
  EXPECT_FLOAT_EQ(rig.targetY, 20.0f);
  EXPECT_FLOAT_EQ(rig.targetZ, 1.7f);

  block.followSmoothing = 0.5f;
  followCamera(rig, block, follow, 0.5f, 20.0f, 20.0f, 0.5f, map, kAspect);
  const float k = 1.0f - std::exp(-1.0f);
  EXPECT_NEAR(rig.targetX, 10.0f + k * 10.0f, 1e-4f);

  follow.snap = true;  // a new run places the camera at once
  followCamera(rig, block, follow, 0.016f, 50.0f, 60.0f, 2.0f, map, kAspect);
  EXPECT_FLOAT_EQ(rig.targetX, 50.0f);
  EXPECT_FLOAT_EQ(rig.targetY, 60.0f);
  EXPECT_FLOAT_EQ(rig.targetZ, 3.2f);
  EXPECT_FALSE(follow.snap);
}

TEST(FollowCamera, ClearanceRaisesThePitchFirstThenPullsIn) {
  CameraSettings block;
  block.maxPitch = 30.0f;
  CameraRig rig{
      .targetX = 50.0f, .targetY = 50.0f, .targetZ = 1.2f, .distance = 20.0f, .yaw = 0.0f, .pitch = 0.0f};
  // The ground under the eye lies 5 m up: the pitch has to rise about 0.2 rad.
  MapData hill = flatMap(100, 5.0f);
  keepCameraAboveGround(rig, block, hill);
  EXPECT_GT(rig.pitch, 0.2f);
  EXPECT_LT(rig.pitch, 0.3f);
  EXPECT_FLOAT_EQ(rig.distance, 20.0f);
  float eye[3];
  orbitEye(rig, eye);
  EXPECT_GE(eye[2], 6.0f);

  // A wall too high for the pitch limit: the pitch stops at the limit, then 5 % steps pull in.
  rig.pitch = 0.0f;
  MapData wall = flatMap(100, 40.0f);
  keepCameraAboveGround(rig, block, wall);
  EXPECT_FLOAT_EQ(rig.pitch, 30.0f * 0.0174532942f);
  EXPECT_LT(rig.distance, 20.0f);
  EXPECT_GE(rig.distance, 1.5f);
}

TEST(FollowCamera, ClearanceNeverPushesACloseCameraOutward) {
  CameraSettings block;
  block.maxPitch = 10.0f;
  MapData wall = flatMap(100, 40.0f);
  for (const float start : {0.5f, 1.0f, 1.5f, 1.6f}) {
    CameraRig rig{.targetX = 50.0f,
                  .targetY = 50.0f,
                  .targetZ = 1.2f,
                  .distance = start,
                  .yaw = 0.0f,
                  .pitch = 10.0f * 0.0174532942f};
    keepCameraAboveGround(rig, block, wall);
    EXPECT_LE(rig.distance, start) << start;
    EXPECT_GE(rig.distance, std::min(start, 1.5f)) << start;
  }
}

// A second of frames with the player standing at (px, pz): the clearance works on over frames.
void followFor(CameraRig& rig, const CameraSettings& block, const MapData& map, float px, float pz) {
  CameraFollow follow;
  for (int frame = 0; frame < 60; ++frame)
    followCamera(rig, block, follow, 1.0f / 60, px, pz, map.heightAt(px, pz), map, kAspect);
}

// Where the eye has ground to see from: over the map, at least 1 m above its terrain.
void expectEyeClear(const CameraRig& rig, const MapData& map, const std::string& where) {
  float eye[3];
  orbitEye(rig, eye);
  const auto size = static_cast<float>(map.size);
  EXPECT_TRUE(eye[0] >= 0.0f && eye[0] <= size && eye[1] >= 0.0f && eye[1] <= size)
      << where << ": eye over (" << eye[0] << ", " << eye[1] << ")";
  EXPECT_GE(eye[2], map.heightAt(eye[0], eye[1]) + 0.999f) << where;
}

// Walking to each of eight sides of `map` at the distances `reaches` from its middle, looking
// outward and inward, the camera of `block` stays over the map and above its terrain.
void expectClearAroundTheMiddle(const MapData& map, const CameraSettings& settings,
                                std::initializer_list<float> reaches, const std::string& name) {
  const float c = static_cast<float>(map.size) / 2;
  for (int side = 0; side < 8; ++side) {
    const float angle = static_cast<float>(side) * 0.785398f;
    for (const float reach : reaches) {
      CameraSettings block = settings;
      CameraRig rig;
      applyCameraSettings(block, rig, true);
      rig.yaw = angle + 3.14159f;  // looking outward: the camera hangs over the middle
      const float px = c + reach * std::cos(angle), pz = c + reach * std::sin(angle);
      const std::string where = name + " " + std::to_string(side) + " at " + std::to_string(reach);
      followFor(rig, block, map, px, pz);
      expectEyeClear(rig, map, "outward " + where);
      applyCameraSettings(block, rig, true);
      rig.yaw = angle;  // looking inward: the camera hangs over the rim
      followFor(rig, block, map, px, pz);
      expectEyeClear(rig, map, "inward " + where);
    }
  }
}

// The run's camera values, and the lobby's, which the stands and the bouts use.
std::vector<std::pair<std::string, CameraSettings>> runAndLobbyCameras() {
  CameraSettings lobby;
  useLobbyCamera(lobby);
  return {{"run camera", CameraSettings{}}, {"lobby camera", lobby}};
}

// A bout's arena: the shipped biome, seed 7.
MapData pitArena() {
  Biome biome;
  std::string error;
  EXPECT_TRUE(loadBiome(VE_SOURCE_DIR "/data/biomes/grassland.json", biome, &error)) << error;
  return generateMap(MapRequest{7, kMapKindPitArena}, biome,
                     [](uint32_t) { return ModelFootprint{.valid = true}; });
}

// The run camera as a bout starts it: the block's distance and pitch, looking along +z.
CameraRig boutCamera(CameraSettings& block) {
  CameraRig rig;
  rig.yaw = -kHalfTurn / 2;
  applyCameraSettings(block, rig, true);
  return rig;
}

// The share of a frame that shows past the map's end, from a ray through each of 64 x 36 cells
// (each 0.04 % of the frame).
float voidShare(const CameraRig& rig, const MapData& map) {
  return viewSharePastMapEnd(rig, map, kAspect, 64, 36);
}

// Walking to every side of the arena's terraced rim, the camera stays over the arena and above its
// walls.
TEST(FollowCamera, InThePitArenaTheCameraStaysOverTheArenaAndAboveItsWalls) {
  const MapData arena = pitArena();
  ASSERT_EQ(arena.size, 60);
  for (const auto& [name, block] : runAndLobbyCameras()) {
    expectClearAroundTheMiddle(arena, block, {20.0f, 26.0f, 29.0f}, name);
  }
}

// A bout as the screenshot option watches it: the automatic walk circles 30 m around the middle of
// the 60 m arena, into its raised edge, stepped 60 times a second with the camera following. The
// walk stays off the edge's rock band, and no frame shows more than a sliver past the arena's end.
TEST(FollowCamera, AWatchedPitBoutNeverShowsPastTheArenasEnd) {
  const MapData arena = pitArena();
  Simulation sim(nullptr);
  sim.setMap(&arena);
  CameraSettings block;
  CameraRig rig = boutCamera(block);
  CameraFollow follow;
  float phase = 0.0f, highest = sim.playerY, worst = 0.0f;
  int worstFrame = 0;
  for (int frame = 0; frame < 60 * 45; ++frame) {
    const P2 move = autoMoveVector(phase, 1.0 / 60, arena, sim, false, {});
    sim.step(move, {sim.playerX, sim.playerZ});
    highest = std::max(highest, sim.playerY);
    followCamera(rig, block, follow, 1.0f / 60, sim.playerX, sim.playerZ, sim.playerY, arena, kAspect);
    if (frame % 20 != 0) continue;
    const float share = voidShare(rig, arena);
    if (share > worst) worst = share, worstFrame = frame;
  }
  // The edge rises 12 m; the ground is walkable up to a metre or so of it.
  EXPECT_LT(highest, 2.4f);
  EXPECT_LT(worst, 0.005f) << "at " << worstFrame / 60.0f << " s";
}

// Walking from the middle straight into the raised edge, to each side and into a corner, with a
// full jump whenever the stamina allows one (every 3 s): the jumps gain no footing on the edge's
// rock band, so no frame shows more than a sliver past the arena's end.
TEST(FollowCamera, JumpingIntoThePitArenasEdgeNeverShowsPastItsEnd) {
  const MapData arena = pitArena();
  const P2 ways[] = {{1.0f, 0.0f}, {0.0f, 1.0f}, {-1.0f, 0.0f}, {0.0f, -1.0f}, {0.7071068f, 0.7071068f}};
  for (const P2 way : ways) {
    Simulation sim(nullptr);
    sim.setMap(&arena);
    CameraSettings block;
    CameraRig rig = boutCamera(block);
    CameraFollow follow;
    float highest = sim.playerY, worst = 0.0f;
    for (int frame = 0; frame < 60 * 24; ++frame) {
      if (frame % 180 == 179 && sim.grounded) test::startJump(sim, 2.4f);
      sim.step(way, {sim.playerX, sim.playerZ});
      if (sim.grounded) highest = std::max(highest, sim.playerY);
      followCamera(rig, block, follow, 1.0f / 60, sim.playerX, sim.playerZ, sim.playerY, arena, kAspect);
      if (frame % 20 == 0) worst = std::max(worst, voidShare(rig, arena));
    }
    EXPECT_LT(highest, 2.4f) << way.x << ", " << way.z;
    EXPECT_LT(worst, 0.005f) << way.x << ", " << way.z;
  }
}

// Standing anywhere inside the raised edge and looking any way, the view stays on the arena.
TEST(FollowCamera, OnTheArenaFloorTheViewStaysOnTheArenaEveryWay) {
  const MapData arena = pitArena();
  for (float z = 9.0f; z <= 51.0f; z += 4.0f) {
    for (float x = 9.0f; x <= 51.0f; x += 4.0f) {
      for (int side = 0; side < 8; ++side) {
        CameraSettings block;
        CameraRig rig = boutCamera(block);
        rig.yaw = static_cast<float>(side) * kHalfTurn / 4;
        CameraFollow follow;
        followCamera(rig, block, follow, 1.0f / 60, x, z, arena.heightAt(x, z), arena, kAspect);
        EXPECT_LT(voidShare(rig, arena), 0.005f) << x << ", " << z << " looking " << side;
        EXPECT_GE(rig.distance, 5.0f) << x << ", " << z << " looking " << side;
      }
    }
  }
}

// Near the arena's end the camera comes in as far as the view needs and no further, glides back
// out to the chosen distance once the view is clear, and keeps a zoom made meanwhile.
TEST(FollowCamera, ThePullInGlidesBackOutUnlessTheDistanceIsSetMeanwhile) {
  const MapData arena = pitArena();
  CameraSettings block;
  CameraRig rig = boutCamera(block);
  CameraFollow follow;
  auto stand = [&](float x, float z) {
    followCamera(rig, block, follow, 1.0f / 60, x, z, arena.heightAt(x, z), arena, kAspect);
  };
  stand(9.0f, 45.0f);  // by the west edge, looking along it
  const float pulled = rig.distance;
  EXPECT_LT(pulled, 16.0f);
  EXPECT_FALSE(viewPassesMapEnd(rig, arena, kAspect));
  CameraRig farther = rig;
  farther.distance = pulled + 0.2f;
  EXPECT_TRUE(viewPassesMapEnd(farther, arena, kAspect)) << "pulled in further than needed: " << pulled;

  stand(30.0f, 30.0f);
  EXPECT_NEAR(rig.distance, pulled + kCameraPullOutSpeed / 60, 1e-4f);
  for (int frame = 0; frame < 4 * 60; ++frame) stand(30.0f, 30.0f);
  EXPECT_FLOAT_EQ(rig.distance, 17.0f);

  // Set outright (a new run's reset): the camera takes it at once, pulled in or not.
  stand(9.0f, 45.0f);
  rig.distance = 12.0f;
  stand(30.0f, 30.0f);
  EXPECT_FLOAT_EQ(rig.distance, 12.0f);
}

// A reset or a reload while the camera is pulled in starts the follow afresh: the distance it sets
// is the chosen one even when it equals the pull-in, and the next frame places the target at once.
TEST(FollowCamera, AResetWhilePulledInIsTheChosenDistance) {
  const MapData arena = pitArena();
  for (const bool reload : {false, true}) {
    CameraSettings block;
    CameraRig rig = boutCamera(block);
    CameraFollow follow;
    auto stand = [&](float x, float z) {
      followCamera(rig, block, follow, 1.0f / 60, x, z, arena.heightAt(x, z), arena, kAspect);
    };
    stand(9.0f, 45.0f);
    const float pulled = rig.distance;
    ASSERT_LT(pulled, 16.0f);
    // The reset happens to land on the pull-in.
    block.distance = pulled;
    if (reload) {
      test::TempFolder data;
      char distance[32];
      std::snprintf(distance, sizeof distance, "%.9g", static_cast<double>(pulled));
      data.write("game.json", std::string(R"({"camera": {"distance": )") + distance + "}}");
      GameConfig config;
      std::string message;
      reloadCameraConfig(data.path(), config, rig, follow, message);
      ASSERT_EQ(config.camera.distance, pulled) << message;
    } else {
      resetCamera(block, rig, follow);
    }
    EXPECT_FLOAT_EQ(rig.distance, pulled) << reload;
    EXPECT_TRUE(follow.snap) << reload;
    for (int frame = 0; frame < 4 * 60; ++frame) stand(30.0f, 30.0f);
    EXPECT_FLOAT_EQ(rig.distance, pulled) << reload << ": glided out to the distance before the reset";
  }
}

// A wheel turn while the camera is pulled in at the arena's edge applies to the distance the
// player chose, not to the pulled-in one: out in the open the camera settles at the chosen
// distance zoomed. Zooming out shows nothing more while the edge holds the camera in; zooming in
// past the pull-in brings the camera in at once.
TEST(FollowCamera, AZoomWhilePulledInAppliesToTheChosenDistance) {
  const MapData arena = pitArena();
  struct Case {
    float wheel;
    float settled;  // the distance in the open
  } const cases[] = {{-1.0f, 17.0f / 0.9f},
                     {-3.0f, 17.0f / (0.9f * 0.9f * 0.9f)},
                     {1.0f, 17.0f * 0.9f},
                     {4.0f, 17.0f * 0.9f * 0.9f * 0.9f * 0.9f}};
  for (const Case& c : cases) {
    CameraSettings block;
    CameraRig rig = boutCamera(block);
    CameraFollow follow;
    auto stand = [&](float x, float z) {
      followCamera(rig, block, follow, 1.0f / 60, x, z, arena.heightAt(x, z), arena, kAspect);
    };
    stand(11.0f, 35.0f);  // by the west edge: pulled in from 17 m to 14.1 m
    const float pulled = rig.distance;
    ASSERT_LT(pulled, 15.0f);
    zoomCamera(rig, block, follow, c.wheel);
    EXPECT_FLOAT_EQ(rig.distance, std::min(pulled, c.settled)) << c.wheel;
    stand(11.0f, 35.0f);
    EXPECT_LE(rig.distance, pulled + kCameraPullOutSpeed / 60)
        << c.wheel << ": the edge no longer holds the camera in";
    EXPECT_FALSE(viewPassesMapEnd(rig, arena, kAspect)) << c.wheel;
    for (int frame = 0; frame < 5 * 60; ++frame) stand(30.0f, 30.0f);
    EXPECT_NEAR(rig.distance, c.settled, 1e-3f) << c.wheel;
  }
}

// Walking round the arena along the foot of its raised edge, with the camera looking each of four
// ways: the camera comes in as the edge needs and goes back out, a little at a time: never
// springing out faster than it glides, nor in by more than a fraction of a metre a frame (the
// player moves 8 cm a frame).
TEST(FollowCamera, ThePullInGlidesAsThePlayerWalksAlongTheArenasEdge) {
  const MapData arena = pitArena();
  const P2 corners[] = {{10.0f, 10.0f}, {10.0f, 50.0f}, {50.0f, 50.0f}, {50.0f, 10.0f}};
  for (int way = 0; way < 4; ++way) {
    Simulation sim(nullptr);
    sim.setMap(&arena);
    placePlayer(sim, arena, 10.0f, 10.0f);
    CameraSettings block;
    CameraRig rig = boutCamera(block);
    rig.yaw += static_cast<float>(way) * kHalfTurn / 2;
    CameraFollow follow;
    auto frame = [&] {
      followCamera(rig, block, follow, 1.0f / 60, sim.playerX, sim.playerZ, sim.playerY, arena, kAspect);
    };
    frame();
    float nearest = rig.distance, in = 0.0f, out = 0.0f, before = rig.distance;
    for (int leg = 1; leg <= 4; ++leg) {
      const P2 to = corners[leg % 4];
      for (int step = 0; step < 60 * 12 && std::hypot(to.x - sim.playerX, to.z - sim.playerZ) > 0.1f;
           ++step) {
        const float dx = to.x - sim.playerX, dz = to.z - sim.playerZ, d = std::hypot(dx, dz);
        sim.step({dx / d, dz / d}, {sim.playerX, sim.playerZ});
        frame();
        nearest = std::min(nearest, rig.distance);
        in = std::max(in, before - rig.distance);
        out = std::max(out, rig.distance - before);
        before = rig.distance;
      }
    }
    EXPECT_LT(nearest, 15.0f) << "looking " << way << ": the edge never pulled the camera in";
    EXPECT_LE(out, kCameraPullOutSpeed / 60 + 1e-4f) << "looking " << way;
    EXPECT_LT(in, 0.5f) << "looking " << way;
  }
}

// On top of the rim (out of the player's reach) no distance keeps the whole view on the arena, and
// coming in would show more past its end: the camera keeps its distance.
TEST(FollowCamera, OnTheRimsTopTheCameraKeepsItsDistance) {
  const MapData arena = pitArena();
  CameraSettings block;
  CameraRig rig = boutCamera(block);
  CameraFollow follow;
  followCamera(rig, block, follow, 1.0f / 60, 30.0f, 59.0f, arena.heightAt(30.0f, 59.0f), arena, kAspect);
  EXPECT_FLOAT_EQ(rig.distance, 17.0f);
  const float kept = voidShare(rig, arena);
  EXPECT_GT(kept, 0.0f);
  CameraRig nearer = rig;
  nearer.distance = 1.5f;
  EXPECT_GT(voidShare(nearer, arena), kept);
}

// The stands (the shipped colosseum settings): from the first tread to the top tier.
TEST(FollowCamera, OnTheStandsTheCameraStaysOverTheMapAndAboveItsTiers) {
  ColosseumSettings colosseum;
  std::string error;
  ASSERT_TRUE(loadColosseumSettings(VE_SOURCE_DIR "/data", colosseum, &error)) << error;
  const MapData stands = buildStandsMap(colosseum, [](uint32_t) { return ModelFootprint{.valid = true}; });
  ASSERT_GT(stands.size, 0);
  const CameraSettings lobby = runAndLobbyCameras()[1].second;
  expectClearAroundTheMiddle(stands, lobby, {standsEntryRadius(colosseum), standsTopEdge(colosseum) - 0.5f},
                             "lobby camera");
}

// The stands from the shipped colosseum settings, with the terrain chunks the scene draws them in.
struct StandsView {
  ColosseumSettings colosseum;
  MapData map;
  std::vector<TerrainChunk> chunks;

  StandsView() {
    std::string error;
    EXPECT_TRUE(loadColosseumSettings(VE_SOURCE_DIR "/data", colosseum, &error)) << error;
    map = buildStandsMap(colosseum, [](uint32_t) { return ModelFootprint{.valid = true}; });
    const int32_t n = (map.size + kChunkCells - 1) / kChunkCells;
    std::vector<TerrainVertex> vertices;
    for (int32_t row = 0; row < n; ++row)
      for (int32_t column = 0; column < n; ++column)
        chunks.push_back(buildChunkVertices(map, row, column, vertices));
  }
};

// What a frame shows, from one ray through the middle of each cell of a 32 x 18 grid over it:
// the share that meets no terrain (past the map's end, or over the walls at the clear colour) and
// the share whose terrain lies in a chunk the frustum drops (the clear colour shows there too).
struct ViewCheck {
  float noTerrain = 0.0f;
  float undrawn = 0.0f;
};

ViewCheck checkView(const CameraRig& rig, const StandsView& stands) {
  constexpr int kColumns = 32, kRows = 18;
  const MapData& map = stands.map;
  float view[16], proj[16], eye[3], viewProj[16];
  cameraMatrices(rig, kAspect, false, view, proj, eye);
  gfx::mtxMul(viewProj, view, proj);
  const FrustumPlanes planes = frustumPlanes(viewProj, false);
  const float cp = std::cos(rig.pitch), sp = std::sin(rig.pitch);
  const float forward[3] = {-cp * std::cos(rig.yaw), -cp * std::sin(rig.yaw), -sp};
  const float flat = std::hypot(forward[0], forward[1]);
  const float right[3] = {forward[1] / flat, -forward[0] / flat, 0.0f};
  const float up[3] = {right[1] * forward[2], -right[0] * forward[2],
                       right[0] * forward[1] - right[1] * forward[0]};
  const float tanV = std::tan(rig.fovDegrees * kDegreesToRadians * 0.5f), tanH = tanV * kAspect;
  const auto size = static_cast<float>(map.size);
  const int32_t n = (map.size + kChunkCells - 1) / kChunkCells;
  auto at = [&](const float dir[3], float t, int k) { return eye[k] + t * dir[k]; };
  auto below = [&](const float dir[3], float t) {
    return at(dir, t, 2) <= map.heightAt(at(dir, t, 0), at(dir, t, 1));
  };
  ViewCheck check;
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      const float sx = tanH * (2.0f * (static_cast<float>(column) + 0.5f) / kColumns - 1.0f);
      const float sy = tanV * (2.0f * (static_cast<float>(row) + 0.5f) / kRows - 1.0f);
      float dir[3];
      for (int k = 0; k < 3; ++k) dir[k] = forward[k] + sx * right[k] + sy * up[k];
      const float length = std::hypot(dir[0], dir[1], dir[2]);
      for (float& v : dir) v /= length;
      float t = 0.0f, step = 0.5f;
      while (at(dir, t, 0) >= 0.0f && at(dir, t, 0) <= size && at(dir, t, 1) >= 0.0f &&
             at(dir, t, 1) <= size && !below(dir, t))
        t += step;
      if (!below(dir, t)) {
        check.noTerrain += 1.0f;
        continue;
      }
      for (int halving = 0; halving < 8; ++halving) step *= 0.5f, t += below(dir, t - step) ? -step : 0.0f;
      const auto chunkAt = [&](float v) {
        return std::clamp(static_cast<int32_t>(v / kChunkCells), 0, n - 1);
      };
      const TerrainChunk& chunk =
          stands.chunks[static_cast<size_t>(chunkAt(at(dir, t, 1)) * n + chunkAt(at(dir, t, 0)))];
      if (!sphereInFrustum(planes, chunk.centerX, chunk.centerY, chunk.centerZ, chunk.radius))
        check.undrawn += 1.0f;
    }
  }
  check.noTerrain /= kColumns * kRows;
  check.undrawn /= kColumns * kRows;
  return check;
}

// The stands as the screenshot option watches them: from the entry on the first tread the
// automatic walk circles 30 m around the middle, kept out of the arena beyond the lip, while the
// camera keeps the yaw it entered with. Every frame shows terrain, all of it drawn, from each of
// eight entry angles.
TEST(FollowCamera, AWatchedStandsWalkShowsOnlyDrawnTerrain) {
  const StandsView stands;
  const MapData& map = stands.map;
  const float c = static_cast<float>(map.size) * 0.5f;
  const float barrier = stands.colosseum.arenaRadius + 0.6f;  // the stands run's, at the lip's top
  for (int entry = 0; entry < 8; ++entry) {
    const float angle = static_cast<float>(entry) * kHalfTurn / 4 + 0.3f;
    Simulation sim(nullptr);
    sim.setMap(&map);
    const float r = standsEntryRadius(stands.colosseum);
    placePlayer(sim, map, c + r * std::cos(angle), c + r * std::sin(angle));
    CameraSettings block;
    useLobbyCamera(block);
    CameraRig rig;
    rig.yaw = angle;
    applyCameraSettings(block, rig, true);
    CameraFollow follow;
    float phase = 0.0f;
    ViewCheck worst;
    for (int frame = 0; frame < 60 * 12; ++frame) {
      sim.step(autoMoveVector(phase, 1.0 / 60, map, sim, false, {}), {sim.playerX, sim.playerZ});
      const float dx = sim.playerX - c, dz = sim.playerZ - c, d = std::hypot(dx, dz);
      if (d < barrier) sim.playerX = c + dx / d * barrier, sim.playerZ = c + dz / d * barrier;
      followCamera(rig, block, follow, 1.0f / 60, sim.playerX, sim.playerZ, sim.playerY, map, kAspect);
      if (frame % 30 != 0) continue;
      const ViewCheck check = checkView(rig, stands);
      worst.noTerrain = std::max(worst.noTerrain, check.noTerrain);
      worst.undrawn = std::max(worst.undrawn, check.undrawn);
    }
    EXPECT_EQ(worst.noTerrain, 0.0f) << "entering at " << angle;
    EXPECT_EQ(worst.undrawn, 0.0f) << "entering at " << angle;
  }
}

// Standing anywhere from the first tread to the top tier and looking any way, the view stays on
// the map and all the terrain it shows is drawn. On the rim above the outer wall (out of reach:
// it rises 9 m within 1.5 m) no distance keeps the view on the map, as on a bout arena's; what
// terrain shows is drawn all the same.
TEST(FollowCamera, OnTheStandsTiersAndRimAllTheTerrainInViewIsDrawn) {
  const StandsView stands;
  const MapData& map = stands.map;
  const float c = static_cast<float>(map.size) * 0.5f;
  const float top = standsTopEdge(stands.colosseum);
  for (const float reach : {standsEntryRadius(stands.colosseum), top - 5.0f, top - 0.5f, top + 5.0f}) {
    for (int side = 0; side < 12; ++side) {
      for (int look = 0; look < 4; ++look) {
        const float angle = static_cast<float>(side) * kHalfTurn / 6 + 0.1f;
        const float px = c + reach * std::cos(angle), pz = c + reach * std::sin(angle);
        CameraSettings block;
        useLobbyCamera(block);
        CameraRig rig;
        rig.yaw = angle + static_cast<float>(look) * kHalfTurn / 2;
        applyCameraSettings(block, rig, true);
        CameraFollow follow;
        followCamera(rig, block, follow, 1.0f / 60, px, pz, map.heightAt(px, pz), map, kAspect);
        const std::string where =
            std::to_string(reach) + " m at " + std::to_string(angle) + " looking " + std::to_string(look);
        if (reach < top) {
          EXPECT_FALSE(viewPassesMapEnd(rig, map, kAspect)) << where;
        }
        EXPECT_EQ(checkView(rig, stands).undrawn, 0.0f) << where;
      }
    }
  }
}

// A map without terrain (none loaded yet) is flat ground at height 0: the camera is clear above
// 1 m there, not folded to its steepest.
TEST(FollowCamera, AMapWithoutTerrainIsFlatGround) {
  const MapData none;
  ASSERT_EQ(none.size, 0);
  for (const auto& [name, settings] : runAndLobbyCameras()) {
    CameraSettings block = settings;
    CameraRig rig{.targetX = 30.0f, .targetY = -40.0f, .targetZ = 1.2f};
    applyCameraSettings(block, rig, true);
    const CameraRig before = rig;
    keepCameraAboveGround(rig, block, none);
    EXPECT_FLOAT_EQ(rig.pitch, before.pitch) << name;
    EXPECT_FLOAT_EQ(rig.distance, before.distance) << name;

    // Below 1 m, it rises as over any ground.
    rig.targetZ = -block.distance * 0.75f;
    keepCameraAboveGround(rig, block, none);
    float eye[3];
    orbitEye(rig, eye);
    EXPECT_GE(eye[2], 0.999f) << name;
    EXPECT_GT(rig.pitch, before.pitch) << name;
    EXPECT_FLOAT_EQ(rig.distance, before.distance) << name;
  }
}

TEST(ReloadCameraConfig, AppliesTheFileOrSaysWhyNot) {
  test::TempFolder data;
  data.write("game.json", R"({"camera": {"distance": 25, "pitch": 30, "insideCull": false}})");
  GameConfig config;
  CameraRig rig;
  std::string message;
  CameraFollow follow{.snap = false, .pulledFrom = 20.0f, .pulledTo = 15.0f};
  reloadCameraConfig(data.path(), config, rig, follow, message);
  EXPECT_EQ(message, "Reloaded " + (data.path() / "game.json").string());
  EXPECT_FLOAT_EQ(rig.distance, 25.0f);
  EXPECT_FLOAT_EQ(rig.pitch, 30.0f * 0.0174532942f);
  EXPECT_FALSE(config.camera.insideCull);
  EXPECT_TRUE(follow.snap);
  EXPECT_FLOAT_EQ(follow.pulledTo, 0.0f);

  data.write("game.json", "{ not json");
  rig.distance = 12.0f;
  follow = CameraFollow{.snap = false, .pulledFrom = 20.0f, .pulledTo = 12.0f};
  reloadCameraConfig(data.path(), config, rig, follow, message);
  EXPECT_EQ(message.rfind("Reload failed: ", 0), 0u) << message;
  EXPECT_GT(message.size(), std::string("Reload failed: ").size());
  EXPECT_FLOAT_EQ(rig.distance, 12.0f);
  EXPECT_FLOAT_EQ(config.camera.distance, 25.0f);
  EXPECT_FALSE(follow.snap) << "a failed reload keeps the follow, pull-in and all";
  EXPECT_FLOAT_EQ(follow.pulledTo, 12.0f);
}

}  // namespace
}  // namespace ve
