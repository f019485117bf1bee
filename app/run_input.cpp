/*
 * Turns keys or automation options into the move vector a run's fixed steps receive, and moves the
 * player or camera directly for the test modes. Every position here is in simulation axes, with x
 * and z on the ground and y the height, as placePlayer shows. The seek helpers teleport through
 * placePlayer, so the drawn figure jumps instead of sliding across the gap.
 */
#include "app/run_input.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/camera_control.hpp"
#include "gamedata/camera_settings.hpp"
#include "render/camera_rig.hpp"

namespace ve {

// At yaw 0 forward is (-1, 0) and right is (0, 1); W+D sums to (-1, 1), length 1.414, and returns
// (-0.707, 0.707). W+S or A+D cancel to length 0 and fall under the 0.01 cutoff.
P2 keyboardMoveVector(bool forward, bool back, bool left, bool right, float yaw) {
  const float fx = -std::cos(yaw), fz = -std::sin(yaw);
  const float rx = -std::sin(yaw), rz = std::cos(yaw);
  float x = 0.0f, z = 0.0f;
  if (forward) x += fx, z += fz;
  if (back) x -= fx, z -= fz;
  if (right) x += rx, z += rz;
  if (left) x -= rx, z -= rz;
  const float length = std::sqrt(x * x + z * z);
  if (length <= 0.01f) return {};
  return {x / length, z / length};
}

P2 autoMoveVector(float& phase, double dt, const MapData& map, const Simulation& sim, bool portalOpen,
                  P2 portal) {
  // The phase advances even while the portal branch is taken, so the circle resumes further round
  // afterwards.
  phase += static_cast<float>(dt * 0.25);
  if (portalOpen) {
    const float dx = portal.x - sim.playerX, dz = portal.z - sim.playerZ;
    const float distance = std::sqrt(dx * dx + dz * dz);
    // The 0.001 floor keeps the division finite when the player stands on the portal; the vector
    // then shrinks below unit length.
    return {dx / std::max(distance, 0.001f), dz / std::max(distance, 0.001f)};
  }
  // The goal point moves round a 30 m circle centred on the spawn, and the player chases it;
  // within 0.5 m the walk stops.
  const float gx = map.spawnX + 30.0f * std::cos(phase), gz = map.spawnZ + 30.0f * std::sin(phase);
  const float dx = gx - sim.playerX, dz = gz - sim.playerZ;
  const float distance = std::sqrt(dx * dx + dz * dz);
  if (distance <= 0.5f) return {};
  return {dx / distance, dz / distance};
}

bool jumpDemoHeld(double seconds) { return std::fmod(seconds, 2.0) < 0.8; }

void placePlayer(Simulation& sim, const MapData& map, float x, float z) {
  // Setting the previous position equal to the current one leaves nothing for the draw to
  // interpolate.
  sim.playerX = sim.playerPrevX = x;
  sim.playerZ = sim.playerPrevZ = z;
  sim.playerY = sim.playerPrevY = map.groundHeightAt(x, z);
}

bool placeCameraInTree(Simulation& sim, const MapData& map, const FootprintProvider& footprints,
                       CameraRig& camera, CameraSettings& block) {
  const Placement* tree = nullptr;
  float treeHeight = 0.0f;
  float best = std::numeric_limits<float>::max();
  for (const Placement& placement : map.placements) {
    if (placement.category != PlacementCategory::Tree) continue;
    // Without a footprint provider every height is 0, so no tree qualifies and the function
    // returns false.
    const float height = footprints ? footprints(placement.model).height * placement.scale : 0.0f;
    if (height < 5.0f) continue;
    const float dx = placement.x - map.spawnX, dz = placement.z - map.spawnZ;
    const float d2 = dx * dx + dz * dz;
    if (d2 < best) {
      best = d2;
      tree = &placement;
      treeHeight = height;
    }
  }
  if (!tree) return false;
  placePlayer(sim, map, tree->x + 9.0f, tree->z);
  const float ground = map.groundHeightAt(tree->x + 9.0f, tree->z);
  // d is the rise from the camera's target point to 70 % of the tree's height. With d = 12 m and
  // the fixed 9 m offset, distance = sqrt(144 + 81) = 15 m and pitch = asin(0.8).
  const float d = treeHeight * 0.7f + tree->y - (ground + kCameraTargetHeight);
  camera.distance = std::sqrt(d * d + 81.0f);
  camera.pitch = std::asin(std::clamp(d / camera.distance, -1.0f, 1.0f));
  // atan2(0, -9) is pi, which points the camera from the player back toward the tree.
  camera.yaw = std::atan2(0.0f, -9.0f);
  // Raising the limit lets the settings keep the computed distance.
  block.maxDistance = std::max(block.maxDistance, camera.distance);
  return true;
}

void seekChest(Simulation& sim, const MapData& map, const Run& run) {
  // This does nothing when the run has no chest or already holds an item.
  if (run.setup.chests.empty() || !run.rewards.items.empty()) return;
  const P2 chest = run.setup.chests.front();
  placePlayer(sim, map, chest.x + 0.5f, chest.z);
}

bool seekLifestone(Simulation& sim, const MapData& map, const Run& run, P2& move) {
  const LifestoneState* nearest = nullptr;
  float best = std::numeric_limits<float>::max();
  for (const LifestoneState& stone : run.lifestones) {
    if (stone.used) continue;
    const float dx = stone.x - sim.playerX, dz = stone.z - sim.playerZ;
    const float d2 = dx * dx + dz * dz;
    if (d2 < best) {
      best = d2;
      nearest = &stone;
    }
  }
  if (!nearest) return false;
  // The player teleports only when farther than 20 m (400 is 20 squared). It lands 9 m east of the
  // stone, so best becomes 81, that distance squared.
  if (best > 400.0f) {
    placePlayer(sim, map, nearest->x + 9.0f, nearest->z);
    best = 81.0f;
  }
  move = {};
  // Within 1.8 m the move stays zero, but the result is still true.
  if (std::sqrt(best) <= 1.8f) return true;
  const float dx = nearest->x - sim.playerX, dz = nearest->z - sim.playerZ;
  const float length = std::sqrt(dx * dx + dz * dz);
  move = {dx / length, dz / length};
  return true;
}

void killBossCountdown(Run& run, float& countdown, float killAfter, double dt) {
  // A negative killAfter turns the timer off.
  if (killAfter < 0.0f || !run.bossActive) return;
  // A negative countdown means the timer has not started, so it is seeded with killAfter before
  // this frame's dt is taken off.
  countdown = (countdown < 0.0f ? killAfter : countdown) - static_cast<float>(dt);
  if (countdown <= 0.0f) run.killBoss();
}

}  // namespace ve
