#include "run/simulation.hpp"

#include <algorithm>
#include <cmath>

#include "platform/clock.hpp"
#include "run/angle.hpp"

namespace ve {
namespace {

// Pushes p out of the colliders of its 8 m cell whose tops are above the feet; true when
// anything moved it.
bool pushOutOnce(const MapData& map, float feet, float r, float& px, float& pz) {
  if (px < 0.0f || pz < 0.0f) return false;
  const MapData::CellRange cell = map.collidersAt(px, pz);
  bool pushed = false;
  for (const uint32_t* it = cell.begin; it != cell.end; ++it) {
    const Collider& c = map.colliders[*it];
    if (!(c.top() > feet)) continue;
    const float dx = px - c.x;
    const float dz = pz - c.z;
    if (c.box) {
      const float lx = dx * c.cosYaw + dz * c.sinYaw;
      const float lz = dz * c.cosYaw - dx * c.sinYaw;
      const float ex = lx - std::clamp(lx, -c.halfX, c.halfX);
      const float ez = lz - std::clamp(lz, -c.halfZ, c.halfZ);
      const float e2 = ex * ex + ez * ez;
      if (!(e2 < r * r)) continue;
      float pushX = 0.0f;
      float pushZ = 0.0f;
      if (e2 > 1e-10f) {
        const float e = std::sqrt(e2);
        pushX = (r - e) * ex / e;
        pushZ = (r - e) * ez / e;
      } else {
        // Inside the box: out through the nearer side.
        const float tx = c.halfX - std::fabs(lx);
        const float tz = c.halfZ - std::fabs(lz);
        if (tx >= tz) {
          pushZ = (lz >= 0.0f ? 1.0f : -1.0f) * (r + tz);
        } else {
          pushX = (lx >= 0.0f ? 1.0f : -1.0f) * (r + tx);
        }
      }
      px += pushX * c.cosYaw - pushZ * c.sinYaw;
      pz += pushX * c.sinYaw + pushZ * c.cosYaw;
      pushed = true;
    } else {
      const float reach = r + c.radius;
      const float d2 = dx * dx + dz * dz;
      if (!(d2 < reach * reach)) continue;
      const float d = std::sqrt(d2);
      if (d > 1e-6f) {
        px = c.x + dx / d * reach;
        pz = c.z + dz / d * reach;
      } else {
        px += reach;
      }
      pushed = true;
    }
  }
  return pushed;
}

// A step to (x + dx, z + dz) too steep to walk: its rise above `from` is more than |d| times the
// map's slope limit, or it rises onto ground steeper than that limit. The ground's own slope
// counts too, since a step across a cliff at a slant rises gently and would climb it in zigzags.
bool stepTooSteep(const MapData& map, float x, float z, float from, float dx, float dz) {
  const float to = map.heightAt(x + dx, z + dz);
  if (to - from > std::sqrt(dx * dx + dz * dz) * map.maxSlope) return true;
  if (!(to > from)) return false;
  float gx, gz;
  map.gradient(x + dx, z + dz, gx, gz);
  return gx * gx + gz * gz > map.maxSlope * map.maxSlope;
}

// Keeps only the part of the step along the contour at (x, z); drops the step when even that
// rises too steeply above `from`, or rises onto ground too steep to walk: along a curved or uneven
// face the contour here rises a little further on, and slide after slide crept up the face.
void slideAlongContour(const MapData& map, float x, float z, float from, float& dx, float& dz) {
  float gx, gz;
  map.gradient(x, z, gx, gz);
  const float g = std::sqrt(gx * gx + gz * gz);
  if (g > 1e-6f) {
    const float nx = gx / g;
    const float nz = gz / g;
    const float b = nx * dx + nz * dz;
    if (b > 0.0f) {
      dx -= b * nx;
      dz -= b * nz;
    }
  }
  if (std::sqrt(dx * dx + dz * dz) > 1e-6f && stepTooSteep(map, x, z, from, dx, dz)) dx = dz = 0.0f;
}

}  // namespace

Simulation::Simulation(TaskScheduler* scheduler) : scheduler(scheduler) {}

const EnemyAnimInfo& Simulation::animInfo(uint8_t animIndex) const {
  static const EnemyAnimInfo kDefaults;
  return animIndex < enemyAnims.size() ? enemyAnims[animIndex] : kDefaults;
}

void Simulation::setMap(const MapData* newMap) {
  map = newMap;
  while (enemies.size() > 0) removeEnemy(static_cast<uint32_t>(enemies.size() - 1));
  if (map) {
    playerX = playerPrevX = map->spawnX;
    playerZ = playerPrevZ = map->spawnZ;
    playerY = playerPrevY = map->heightAt(map->spawnX, map->spawnZ);
    grounded = true;
    velY = 0.0f;
  }
}

uint32_t Simulation::addEnemy(const EnemySpawn& s) {
  float x = s.x;
  float z = s.z;
  float y = 0.0f;
  if (map) {
    const float hi = static_cast<float>(map->size) - 4.0f;
    x = std::clamp(x, 4.0f, std::max(4.0f, hi));
    z = std::clamp(z, 4.0f, std::max(4.0f, hi));
    y = map->groundHeightAt(x, z);
  }
  const float facing = std::atan2(x - playerX, playerZ - z);
  const uint32_t row = static_cast<uint32_t>(enemies.size());
  const Entity entity = registry.create();
  registry.emplace(entity, CEnemy{row});
  // 24 high bits of one output scaled to [0, 2).
  const float phase = static_cast<float>(rng() >> 8) * (1.0f / 8388608.0f);
  const uint8_t parity = static_cast<uint8_t>(rng() & 1u);

  EnemyColumns& e = enemies;
  e.x.push_back(x), e.z.push_back(z), e.y.push_back(y);
  e.prevX.push_back(x), e.prevZ.push_back(z), e.prevY.push_back(y);
  e.velX.push_back(0.0f), e.velZ.push_back(0.0f);
  e.facing.push_back(facing), e.prevFacing.push_back(facing);
  e.speed.push_back(s.speed);
  e.animTime.push_back(phase), e.shownAnimTime.push_back(phase);
  e.scale.push_back(s.scale);
  e.tintR.push_back(s.tint[0]), e.tintG.push_back(s.tint[1]), e.tintB.push_back(s.tint[2]);
  e.radius.push_back(s.radius);
  e.health.push_back(s.health), e.maxHealth.push_back(s.health);
  e.damage.push_back(s.damage);
  e.xp.push_back(s.xp);
  e.stateTimer.push_back(0.0f), e.contactTimer.push_back(0.0f);
  e.dashDirX.push_back(0.0f), e.dashDirZ.push_back(0.0f), e.dashSpeed.push_back(0.0f);
  e.flash.push_back(0.0f);
  e.animIndex.push_back(s.animIndex);
  e.animState.push_back(kClipIdle);
  e.lodParity.push_back(parity);
  e.far.push_back(0);
  e.state.push_back(kEnemyChase);
  e.kind.push_back(s.kind);
  e.flags.push_back(s.flags);
  e.entity.push_back(entity);
  return row;
}

void Simulation::removeEnemy(uint32_t row) {
  const size_t n = enemies.size();
  if (row >= n) return;
  registry.destroy(enemies.entity[row]);
  const size_t last = n - 1;
  enemies.forEachColumn([&](auto& column) {
    if (row != last) column[row] = column[last];
    column.pop_back();
  });
  if (row != last) registry.get(enemies.entity[row]).index = row;
}

void Simulation::step(P2 move, P2 focusPoint) {
  const uint64_t start = nowNanoseconds();
  ++frame;
  focus = focusPoint;
  stepPlayer(move);
  stepEnemies(nowNanoseconds());
  stepMs = static_cast<double>(nowNanoseconds() - start) * 1e-6;
}

void Simulation::stepPlayer(P2 move) {
  const float dt = kStepSeconds;
  playerPrevX = playerX;
  playerPrevZ = playerZ;
  playerPrevFacing = playerFacing;

  const P2 m = frozen ? P2{} : move;
  const float vx = moveSpeed * m.x + impulseX;
  const float vz = moveSpeed * m.z + impulseZ;
  playerVelX = vx;
  playerVelZ = vz;
  impulseX *= 0.9f;
  impulseZ *= 0.9f;

  playerPrevY = playerY;
  landed = false;

  if (!map) {
    playerX += vx * dt;
    playerZ += vz * dt;
  } else {
    const MapData& mp = *map;
    const bool wasGrounded = grounded;
    float dx, dz, speed2;
    if (grounded) {
      dx = vx * dt;
      dz = vz * dt;
      speed2 = vx * vx + vz * vz;
    } else {
      const float a = std::min(1.0f, airControl * dt);
      airVelX += a * (vx - airVelX);
      airVelZ += a * (vz - airVelZ);
      dx = airVelX * dt;
      dz = airVelZ * dt;
      speed2 = airVelX * airVelX + airVelZ * airVelZ;
    }
    // Ground too steep to walk up is not flown up either: a jump would otherwise carry the body
    // over a cliff's face to land on it higher up, and the next jump higher still.
    const float here = mp.heightAt(playerX, playerZ);
    if (speed2 / 3600.0f > 1e-10f && stepTooSteep(mp, playerX, playerZ, here, dx, dz))
      slideAlongContour(mp, playerX, playerZ, here, dx, dz);

    float px = playerX + dx;
    float pz = playerZ + dz;
    const float feet = playerY + 0.05f;
    for (int pass = 0; pass < 3; ++pass) {
      if (!pushOutOnce(mp, feet, mp.playerRadius, px, pz)) break;
    }
    const float hi = static_cast<float>(mp.size) - 1.0f;
    playerX = std::clamp(px, 1.0f, std::max(1.0f, hi));
    playerZ = std::clamp(pz, 1.0f, std::max(1.0f, hi));

    if (wasGrounded) {
      const float s = mp.standHeightAt(playerX, playerZ, playerY + stepUp);
      if (s >= playerY - 0.4f) {
        playerY = s;
      } else {
        grounded = false;
        velY = 0.0f;
        airVelX = vx;
        airVelZ = vz;
      }
    }
    if (!grounded) {
      velY -= gravity * dt;
      playerY += velY * dt;
      const float s = mp.standHeightAt(playerX, playerZ, playerY + stepUp);
      if (s >= playerY && velY <= 0.0f) {
        playerY = s;
        velY = 0.0f;
        grounded = true;
        landed = true;
      }
    }
  }

  const float length = std::sqrt(m.x * m.x + m.z * m.z);
  if (length > 0.01f) {
    const float target = std::atan2(-m.x, m.z);
    playerFacing += 0.2f * wrapAngle(target - playerFacing);
  }
  playerAnimState = length > 0.01f ? kPlayerMoving : kPlayerIdle;
  playerAnimTime += dt;
}

}  // namespace ve
