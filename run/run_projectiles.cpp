// The projectiles in flight: the player's bolts, arcs and arrows hitting enemies, and the
// final boss's ring hurting the player.
#include <algorithm>
#include <cmath>

#include "gamedata/random.hpp"
#include "run/run.hpp"

namespace ve {

namespace {

constexpr float kFlightHeight = 1.1f;
constexpr float kFallPerTick = 0.3f;  // 18 m/s squared at 60 ticks a second
constexpr float kLandingBand = 0.2f;

}  // namespace

void Run::spawnProjectile(float x, float z, float y, float vx, float vz, float vy, float life, float damage,
                          float radius, float splash, int32_t pierce, uint8_t ability, uint8_t hostile,
                          uint8_t lobbed) {
  ProjectileRow row;
  row.x = x, row.z = z, row.y = y;
  row.vx = vx, row.vz = vz, row.vy = vy;
  row.life = life;
  row.damage = damage;
  row.radius = radius;
  row.splash = splash;
  row.yaw = std::atan2(-vx, vz);
  row.pierce = static_cast<uint8_t>(std::clamp(pierce, 0, 127));
  row.ability = ability;
  row.hostile = hostile;
  row.lobbed = lobbed;
  row.lastHit = -1;
  projectiles.push(row);  // a full pool drops it
}

void Run::updateProjectiles() {
  const float dt = kTickSeconds;
  ProjectilePool& p = projectiles;
  auto& e = sim->enemies;
  const float playerR = config->player.radius;
  for (size_t i = 0; i < p.size();) {
    const float h = sim->map ? sim->map->heightAt(p.x[i], p.z[i]) : 0.0f;
    p.life[i] -= dt;
    p.x[i] += p.vx[i] * dt;
    p.z[i] += p.vz[i] * dt;
    if (p.lobbed[i]) {
      p.vy[i] -= kFallPerTick;
      p.y[i] += p.vy[i] * dt;
    } else {
      p.y[i] = h + kFlightHeight;
    }
    if (p.hostile[i]) {
      const float dx = p.x[i] - sim->playerX, dz = p.z[i] - sim->playerZ;
      const float r = p.radius[i] + playerR;
      if (dx * dx + dz * dz < r * r) {
        damagePlayer(p.damage[i]);
        p.removeAt(i);
      } else if (p.life[i] > 0.0f) {
        ++i;
      } else {
        p.removeAt(i);
      }
      continue;
    }
    if (p.life[i] <= 0.0f) {
      p.removeAt(i);
      continue;
    }
    const bool landing = p.lobbed[i] && p.vy[i] < 0.0f && p.y[i] <= h + kLandingBand;
    if (p.lobbed[i] && !landing) {
      ++i;
      continue;
    }
    queryHits.clear();
    sim->hash.forEachInRadius({p.x[i], p.z[i]}, p.radius[i] + 2.0f, queryHits);
    int32_t target = -1;
    float best = 0.0f;
    for (uint32_t j : queryHits) {
      if (j >= e.size() || e.state[j] == kEnemyDying || static_cast<int32_t>(e.entity[j]) == p.lastHit[i]) continue;
      const float dx = e.x[j] - p.x[i], dz = e.z[j] - p.z[i];
      const float d2 = dx * dx + dz * dz;
      const float r = e.radius[j] + p.radius[i];
      if (d2 < r * r && (target < 0 || d2 < best)) {
        target = static_cast<int32_t>(j);
        best = d2;
      }
    }
    if (p.splash[i] > 0.0f && (target >= 0 || landing)) {
      queryHits.clear();
      sim->hash.forEachInRadius({p.x[i], p.z[i]}, p.splash[i] + 1.0f, queryHits);
      const std::vector<uint32_t> hits = queryHits;  // damage may drop gems, never rows
      for (uint32_t j : hits) {
        if (j >= e.size()) continue;
        const float dx = e.x[j] - p.x[i], dz = e.z[j] - p.z[i];
        const float r = p.splash[i] + e.radius[j];
        if (dx * dx + dz * dz < r * r) damageEnemy(j, p.damage[i]);
      }
      p.removeAt(i);
      continue;
    }
    if (target < 0) {
      ++i;
      continue;
    }
    damageEnemy(static_cast<uint32_t>(target), p.damage[i]);
    if (p.damage[i] <= 0.0f) {
      ++i;
      continue;
    }
    p.lastHit[i] = static_cast<int32_t>(e.entity[static_cast<size_t>(target)]);
    if (p.pierce[i] >= 1) {
      --p.pierce[i];
      ++i;
    } else {
      p.removeAt(i);
    }
  }
}

void Run::benchFillProjectiles() {
  while (!projectiles.full()) {
    const float place = nextUnitFloat(rng) * 6.2831855f;
    const float d = 2.0f + 28.0f * nextUnitFloat(rng);
    const float heading = nextUnitFloat(rng) * 6.2831855f;
    const auto ability = static_cast<uint8_t>(splitMix64(rng) >> 62);
    spawnProjectile(sim->playerX + d * std::cos(place), sim->playerZ + d * std::sin(place), 0.0f,
                    4.0f * std::cos(heading), 4.0f * std::sin(heading), 0.0f, 3.0f, 0.0f, 0.5f, 0.0f, 127, ability, 0,
                    0);
  }
}

}  // namespace ve
