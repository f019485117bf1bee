#pragma once
// Small hand-made maps, spawns and a map-and-simulation pair for the movement and terrain tests.
#include <algorithm>
#include <cmath>
#include <functional>

#include "run/map_data.hpp"
#include "run/simulation.hpp"

namespace ve::test {

// A size x size map whose vertex (i, j) has height h(i, j); spawn at the centre.
inline MapData makeMap(int32_t size, const std::function<float(int32_t, int32_t)>& h) {
  MapData map;
  map.size = size;
  map.verts = size + 1;
  map.heights.resize(static_cast<size_t>(map.verts) * static_cast<size_t>(map.verts));
  for (int32_t j = 0; j < map.verts; ++j) {
    for (int32_t i = 0; i < map.verts; ++i) map.heights[static_cast<size_t>(j * map.verts + i)] = h(i, j);
  }
  map.spawnX = map.spawnZ = static_cast<float>(size) / 2.0f;
  map.buildColliderGrid();
  return map;
}

inline MapData flatMap(int32_t size, float height = 0.0f) {
  return makeMap(size, [height](int32_t, int32_t) { return height; });
}

// Appends a collider by hand; call buildColliderGrid afterwards.
inline void addBox(MapData& map, float x, float z, float halfX, float halfZ, float base, float height, bool solid,
                   float yaw = 0.0f) {
  Collider c;
  c.x = x, c.z = z, c.halfX = halfX, c.halfZ = halfZ;
  c.cosYaw = std::cos(yaw), c.sinYaw = std::sin(yaw);
  c.radius = std::max(halfX, halfZ);
  c.base = base, c.height = height, c.box = 1, c.solid = solid ? 1 : 0;
  map.colliders.push_back(c);
}

inline void addRound(MapData& map, float x, float z, float radius, float base, float height, bool solid) {
  Collider c;
  c.x = x, c.z = z, c.halfX = c.halfZ = c.radius = radius;
  c.base = base, c.height = height, c.box = 0, c.solid = solid ? 1 : 0;
  map.colliders.push_back(c);
}

inline EnemySpawn spawnAt(float x, float z, float speed = 3.0f) {
  EnemySpawn s;
  s.x = x;
  s.z = z;
  s.speed = speed;
  s.health = 10.0f;
  return s;
}

// Starts a jump as the run does: upward speed for `height`, the last step's velocity carried.
inline void startJump(Simulation& sim, float height) {
  sim.velY = std::sqrt(2.0f * sim.gravity * height);
  sim.airVelX = sim.playerVelX;
  sim.airVelZ = sim.playerVelZ;
  sim.grounded = false;
}

// A map and a simulation on it (no scheduler), the player on the spawn.
struct World {
  MapData map;
  Simulation sim{nullptr};
  explicit World(MapData m = flatMap(100)) : map(std::move(m)) { sim.setMap(&map); }
  World(const World&) = delete;
  World& operator=(const World&) = delete;
  // Steps with no input, judging far enemies from the player.
  void step(int times = 1) {
    for (int k = 0; k < times; ++k) sim.step({}, {sim.playerX, sim.playerZ});
  }
};

}  // namespace ve::test
