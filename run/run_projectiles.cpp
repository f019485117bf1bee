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
// Rows per task range when projectiles are planned in parallel.
constexpr uint32_t kPlanMinRange = 64;
// Cell side of the grid the candidates are gathered from, metres.
constexpr float kCandidateCell = 1.0f;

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

void Run::planProjectile(size_t i, std::vector<HitCandidate>& out, ProjectileOutcome& o) {
  const float dt = kTickSeconds;
  ProjectilePool& p = projectiles;  // row i only: other rows are planned at the same time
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
  o = ProjectileOutcome{};
  if (p.hostile[i]) {
    const float dx = p.x[i] - sim->playerX, dz = p.z[i] - sim->playerZ;
    const float r = p.radius[i] + config->player.radius;
    o.action = dx * dx + dz * dz < r * r ? kPassHitPlayer : p.life[i] > 0.0f ? kPassFly : kPassRemove;
    return;
  }
  if (p.life[i] <= 0.0f) {
    o.action = kPassRemove;
    return;
  }
  o.landing = p.lobbed[i] && p.vy[i] < 0.0f && p.y[i] <= h + kLandingBand;
  if (p.lobbed[i] && !o.landing) return;
  // The grid holds where the hashed enemies are now. A hit lies within the largest enemy
  // radius plus the projectile's, and must also be one the hash's own query lists.
  const ProjectilePass& pass = projectilePass;
  const P2 c{p.x[i], p.z[i]};
  const float reach = p.radius[i] + 2.0f;
  const float touch = pass.maxRadius + p.radius[i];
  if (!AreaGrid::answers(c, reach) || !AreaGrid::answers(c, touch) ||
      !(pass.minRadius + p.radius[i] >= 0.0f)) {
    o.action = kPassSeekHash;
    return;
  }
  o.action = kPassSeek;
  o.first = static_cast<uint32_t>(out.size());
  const auto& e = sim->enemies;
  const EnemyHash& hash = sim->hash;
  const float reach2 = reach * reach;
  pass.grid.visitRadius(c, touch, [&](uint32_t j, P2 now) {
    const float dx = now.x - c.x, dz = now.z - c.z;
    const float d2 = dx * dx + dz * dz;
    const float r = e.radius[j] + p.radius[i];
    if (!(d2 < r * r)) return;
    const float hx = hash.points[j].x - c.x, hz = hash.points[j].z - c.z;
    if (hx * hx + hz * hz <= reach2 && hash.reaches(c, reach, hash.points[j])) out.push_back({j, d2});
  });
  o.count = static_cast<uint32_t>(out.size()) - o.first;
}

int32_t Run::hashTarget(size_t i) {
  const ProjectilePool& p = projectiles;
  const auto& e = sim->enemies;
  queryHits.clear();
  sim->hash.forEachInRadius({p.x[i], p.z[i]}, p.radius[i] + 2.0f, queryHits);
  int32_t target = -1;
  float best = 0.0f;
  for (uint32_t j : queryHits) {
    if (j >= e.size() || e.state[j] == kEnemyDying || static_cast<int32_t>(e.entity[j]) == p.lastHit[i])
      continue;
    const float dx = e.x[j] - p.x[i], dz = e.z[j] - p.z[i];
    const float d2 = dx * dx + dz * dz;
    const float r = e.radius[j] + p.radius[i];
    if (d2 < r * r && (target < 0 || d2 < best)) {
      target = static_cast<int32_t>(j);
      best = d2;
    }
  }
  return target;
}

void Run::updateProjectiles() {
  ProjectilePool& p = projectiles;
  ProjectilePass& pass = projectilePass;
  auto& e = sim->enemies;
  const size_t n = p.size();
  if (n == 0) return;

  // Moving a row and finding what it touches reads nothing another row changes, so rows go
  // to the task threads; each thread lists its candidates on its own list.
  pass.hashedRows = std::min(sim->hash.points.size(), e.size());
  pass.grid.build(e.x.data(), e.z.data(), pass.hashedRows, kCandidateCell);
  pass.minRadius = pass.maxRadius = 0.0f;
  bool anyRadius = false;
  for (size_t j = 0; j < pass.hashedRows; ++j) {
    const float r = e.radius[j];
    if (std::isnan(r)) continue;  // never within reach of anything
    if (!anyRadius || r < pass.minRadius) pass.minRadius = r;
    if (!anyRadius || r > pass.maxRadius) pass.maxRadius = r;
    anyRadius = true;
  }
  TaskScheduler* scheduler = n >= 2 * kPlanMinRange ? sim->scheduler : nullptr;
  const size_t lists = scheduler ? scheduler->numTaskThreads() : 1;
  if (pass.candidates.size() < lists) pass.candidates.resize(lists);
  for (auto& list : pass.candidates) list.clear();
  pass.outcomes.resize(n);
  auto plan = [&](uint32_t begin, uint32_t end, uint32_t thread) {
    for (uint32_t i = begin; i < end; ++i) {
      planProjectile(i, pass.candidates[thread], pass.outcomes[i]);
      pass.outcomes[i].thread = thread;
    }
  };
  if (scheduler) {
    scheduler->parallelFor(static_cast<uint32_t>(n), kPlanMinRange, plan);
  } else {
    plan(0, static_cast<uint32_t>(n), 0);
  }

  // Hits in pool order: a removal moves the last row into place and it is handled next.
  pass.origin.resize(n);
  for (size_t i = 0; i < n; ++i) pass.origin[i] = static_cast<uint32_t>(i);
  auto remove = [&](size_t i) {
    p.removeAt(i);
    pass.origin[i] = pass.origin.back();
    pass.origin.pop_back();
  };
  for (size_t i = 0; i < p.size();) {
    const ProjectileOutcome& o = pass.outcomes[pass.origin[i]];
    if (o.action == kPassFly) {
      ++i;
      continue;
    }
    if (o.action == kPassRemove) {
      remove(i);
      continue;
    }
    if (o.action == kPassHitPlayer) {
      damagePlayer(p.damage[i]);
      remove(i);
      continue;
    }
    int32_t target = -1;
    if (o.action == kPassSeekHash) {
      target = hashTarget(i);
    } else {
      // The nearest live candidate; equal distances go back to the hash's visiting order.
      float best = 0.0f;
      bool tie = false;
      const HitCandidate* list = pass.candidates[o.thread].data() + o.first;
      for (uint32_t k = 0; k < o.count; ++k) {
        const uint32_t j = list[k].row;
        if (e.state[j] == kEnemyDying || static_cast<int32_t>(e.entity[j]) == p.lastHit[i]) continue;
        if (target < 0 || list[k].d2 < best) {
          target = static_cast<int32_t>(j);
          best = list[k].d2;
          tie = false;
        } else if (list[k].d2 == best) {
          tie = true;
        }
      }
      if (tie) target = hashTarget(i);
    }
    if (p.splash[i] > 0.0f && (target >= 0 || o.landing)) {
      queryHits.clear();
      sim->hash.forEachInRadius({p.x[i], p.z[i]}, p.splash[i] + 1.0f, queryHits);
      for (uint32_t j : queryHits) {  // damage drops gems and items, never rows or queryHits
        if (j >= e.size()) continue;
        const float dx = e.x[j] - p.x[i], dz = e.z[j] - p.z[i];
        const float r = p.splash[i] + e.radius[j];
        if (dx * dx + dz * dz < r * r) damageEnemy(j, p.damage[i]);
      }
      remove(i);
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
      remove(i);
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
                    4.0f * std::cos(heading), 4.0f * std::sin(heading), 0.0f, 3.0f, 0.0f, 0.5f, 0.0f, 127,
                    ability, 0, 0);
  }
}

}  // namespace ve
