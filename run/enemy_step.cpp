// The enemy half of Simulation::step: hash the start-of-step positions, then update every
// row in parallel. A row's update reads only start-of-step values (prev columns, hash
// points, player fields, map) and writes only its own row, so the split cannot change it.
#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/clock.hpp"
#include "run/angle.hpp"
#include "run/simulation.hpp"

namespace ve {

void Simulation::stepEnemies(uint64_t playerDoneNs) {
  EnemyColumns& e = enemies;
  const size_t n = e.size();
  // The copies must come before the hash build and the updates: updateEnemies takes each row's
  // start position from the prev columns while it overwrites x, z and y.
  std::copy(e.x.begin(), e.x.end(), e.prevX.begin());
  std::copy(e.z.begin(), e.z.end(), e.prevZ.begin());
  std::copy(e.y.begin(), e.y.end(), e.prevY.begin());

  // The cell follows the creature types, not the live enemies' scaled radii.
  float maxR = 0.5f;
  for (const EnemyAnimInfo& info : enemyAnims) maxR = std::max(maxR, info.radius);
  // Cell side is twice the largest type radius times separationScale, matching the separation
  // query radius, so a query spans few cells; e.g. maxR 0.5 and scale 1 give 1 m. The 0.001 floor
  // keeps invCell finite when separationScale is zero.
  hash.build(e.x.data(), e.z.data(), n, std::max(0.001f, 2.0f * maxR * separationScale));
  const uint64_t hashDone = nowNanoseconds();
  // hashMs runs from playerDoneNs, so it also covers the prev copies.
  hashMs = static_cast<double>(hashDone - playerDoneNs) * 1e-6;

  // The counters are cleared before the early return, so an empty horde reports zero, and the hash
  // is still rebuilt empty.
  touching = 0;
  farCount = 0;
  if (n == 0) {
    taskMs = 0.0;
    return;
  }
  std::atomic<int32_t> touchingTotal{0};
  std::atomic<int32_t> farTotal{0};
  // Each range counts locally and adds its totals once, so there is one atomic add per range
  // rather than one per row.
  auto range = [&](uint32_t begin, uint32_t end, uint32_t) {
    int32_t t = 0;
    int32_t f = 0;
    updateEnemies(begin, end, t, f);
    touchingTotal.fetch_add(t, std::memory_order_relaxed);
    farTotal.fetch_add(f, std::memory_order_relaxed);
  };
  if (scheduler) {
    scheduler->parallelFor(static_cast<uint32_t>(n), kEnemyMinRange, range);
  } else {
    // Without a scheduler the whole horde is one range on this thread.
    range(0, static_cast<uint32_t>(n), 0);
  }
  touching = touchingTotal.load();
  farCount = farTotal.load();
  taskMs = static_cast<double>(nowNanoseconds() - hashDone) * 1e-6;
}

void Simulation::updateEnemies(uint32_t begin, uint32_t end, int32_t& touchingOut, int32_t& farOut) {
  const float dt = kStepSeconds;
  EnemyColumns& e = enemies;
  const P2 player{playerX, playerZ};
  const float farD2 = farLodDistance * farLodDistance;
  const bool hashed = !hash.points.empty();

  for (uint32_t i = begin; i < end; ++i) {
    const EnemyAnimInfo& info = animInfo(e.animIndex[i]);
    const uint8_t s = e.state[i];
    const P2 p{e.prevX[i], e.prevZ[i]};

    // Dying rows neither move nor steer; the clamp holds the pose near the last frame, e.g. a 2 s
    // death clip stops at 1.96 s.
    if (s == kEnemyDying) {
      e.prevFacing[i] = e.facing[i];
      e.velX[i] = 0.0f;
      e.velZ[i] = 0.0f;
      e.animState[i] = enemyDeathAnim ? kClipDeath : kClipIdle;
      e.animTime[i] += dt;
      // The death clip stops just before its end.
      e.shownAnimTime[i] = std::min(info.clipSeconds[kClipDeath] * 0.98f, e.animTime[i]);
      e.far[i] = 0;
      continue;
    }

    const float toX = player.x - p.x;
    const float toZ = player.z - p.z;
    const float D = std::sqrt(toX * toX + toZ * toZ);
    // Below 1e-4 m the direction is zero, so a row on top of the player gets neither chase pull
    // nor contact push.
    const float ux = D > 1e-4f ? toX / D : 0.0f;
    const float uz = D > 1e-4f ? toZ / D : 0.0f;
    const float contact = e.radius[i] + contactSlack + 0.4f;
    const float speed = e.speed[i];
    const float maxSpeed = 1.3f * speed;
    float wx = 0.0f;
    float wz = 0.0f;
    float vx = e.velX[i];
    float vz = e.velZ[i];
    float sp;

    // A dash keeps its stored velocity and skips steering and the 1.3x speed cap.
    if (s == kEnemyDash) {
      vx = e.dashSpeed[i] * e.dashDirX[i];
      vz = e.dashSpeed[i] * e.dashDirZ[i];
      sp = e.dashSpeed[i];
    } else {
      if (s == kEnemyChase) {
        if (D > contact) {
          // Full speed from 1.2 m beyond contact range, a fifth of it at the edge.
          const float k = speed * std::min(1.0f, 0.2f + (D - contact) * 0.6666667f);
          wx = ux * k;
          wz = uz * k;
        } else {
          // Only chasing rows count as touching; wind-up rows inside contact range do not.
          ++touchingOut;
        }
      }
      float sepX = 0.0f;
      float sepZ = 0.0f;
      if (hashed) {
        const float rangeR = 2.0f * e.radius[i] * separationScale;
        // Each neighbour pushes along the offset with length 1 - d/rangeR, from 1 when nearly
        // stacked down to 0 at the range edge; e.g. rangeR 1 and d 0.25 push 0.75. Positions come
        // from the hash, i.e. the start of the step.
        hash.visitRadius(p, rangeR, [&](uint32_t j) {
          if (j == i) return;
          const float ox = p.x - hash.points[j].x;
          const float oz = p.z - hash.points[j].z;
          const float d2 = ox * ox + oz * oz;
          if (d2 < 1e-8f) return;  // stacked rows push nothing
          const float d = std::sqrt(d2);
          const float w = (1.0f - d / rangeR) / d;
          sepX += ox * w;
          sepZ += oz * w;
        });
      }
      if (D > 1e-4f && D < contact) {
        // Inside contact range the row is pushed off the player by up to 2, falling linearly to 0
        // at the edge; contact 1 and D 0.5 give 1.
        const float k = 2.0f * (contact - D) / contact;
        sepX -= ux * k;
        sepZ -= uz * k;
      }
      float dvx = wx + separationWeight * sepX - vx;
      float dvz = wz + separationWeight * sepZ - vz;
      const float dv = std::sqrt(dvx * dvx + dvz * dvz);
      // The velocity change per step is capped at steerAccel * dt, so turning and braking are
      // gradual.
      const float maxDv = steerAccel * dt;
      if (dv > maxDv) {
        dvx *= maxDv / dv;
        dvz *= maxDv / dv;
      }
      vx += dvx;
      vz += dvz;
      sp = std::sqrt(vx * vx + vz * vz);
      // Separation may push past base speed, but never past 1.3 times it.
      if (sp > maxSpeed) {
        vx *= maxSpeed / sp;
        vz *= maxSpeed / sp;
        sp = std::sqrt(vx * vx + vz * vz);
      }
    }

    // Integration starts from the start-of-step position p, not from e.x.
    float qx = p.x + vx * dt;
    float qz = p.z + vz * dt;
    if (map) {
      // Trees, lifestones and other non-solid round props stop enemies; solid ones and boxes do not.
      const MapData::CellRange cell = map->collidersAt(qx, qz);
      float nx = 0.0f;
      float nz = 0.0f;
      bool pushed = false;
      for (const uint32_t* it = cell.begin; it != cell.end; ++it) {
        const Collider& c = map->colliders[*it];
        if (c.box || c.solid) continue;
        // An overlapped collider snaps the point to its rim; at its exact centre the push goes
        // along +x. The push directions are summed into one normal.
        const float reach = 0.8f * e.radius[i] + c.radius;
        const float ox = qx - c.x;
        const float oz = qz - c.z;
        const float d = std::sqrt(ox * ox + oz * oz);
        if (!(d < reach)) continue;
        float dirX = 1.0f;
        float dirZ = 0.0f;
        if (d > 1e-6f) {
          dirX = ox / d;
          dirZ = oz / d;
        }
        qx = c.x + dirX * reach;
        qz = c.z + dirZ * reach;
        nx += dirX;
        nz += dirZ;
        pushed = true;
      }
      if (pushed) {
        const float nl = std::sqrt(nx * nx + nz * nz);
        if (nl > 1e-6f) {
          nx /= nl;
          nz /= nl;
        }
        // Only velocity into the obstacle is removed; the tangential part stays.
        const float inward = vx * nx + vz * nz;
        if (inward < 0.0f) {
          vx -= inward * nx;
          vz -= inward * nz;
        }
        if (s == kEnemyChase) {
          // Slide around the obstacle on the player's side.
          float tx = nz;
          float tz = -nx;
          if (tx * toX + tz * toZ < 0.0f) {
            tx = -tx;
            tz = -tz;
          }
          vx += 0.35f * speed * tx;
          vz += 0.35f * speed * tz;
          sp = std::sqrt(vx * vx + vz * vz);
          if (sp > maxSpeed) {
            vx *= maxSpeed / sp;
            vz *= maxSpeed / sp;
            sp = std::sqrt(vx * vx + vz * vz);
          }
        }
      }
      // Positions are clamped to [2, size - 2]; the max keeps the range valid on maps under 4 m.
      const float hi = static_cast<float>(map->size) - 2.0f;
      qx = std::clamp(qx, 2.0f, std::max(2.0f, hi));
      qz = std::clamp(qz, 2.0f, std::max(2.0f, hi));
    }
    e.velX[i] = vx;
    e.velZ[i] = vz;
    e.x[i] = qx;
    e.z[i] = qz;

    if (map) {
      // Climbs at most 0.15 m and drops at most 0.2333 m per step, never trailing 3 m below.
      const float g = map->groundHeightAt(qx, qz);
      const float y0 = e.prevY[i];
      float y = g > y0 ? std::min(y0 + 0.15f, g) : std::max(y0 - 0.23333333f, g);
      // Example: ground 1 m above climbs 0.15 m this step; ground 4 m above puts y at g - 3.
      if (g - y0 > 3.0f) y = g - 3.0f;
      e.y[i] = y;
    }

    e.prevFacing[i] = e.facing[i];
    float aimX = vx;
    float aimZ = vz;
    // Winding up or moving under 0.3 m/s faces the player, otherwise the direction of travel;
    // atan2(-x, z) makes facing 0 look along +z.
    if (s == kEnemyWindUp || sp < 0.3f) {
      aimX = toX;
      aimZ = toZ;
    }
    const float target = std::atan2(-aimX, aimZ);
    // Each step closes a fraction of the wrapped angle gap; e.g. 0.1333 of 90 degrees turns 12
    // degrees. Wind-up turns faster.
    const float turn = s == kEnemyWindUp ? 0.23333335f : 0.13333334f;
    e.facing[i] += turn * wrapAngle(target - e.facing[i]);

    uint8_t clip = kClipIdle;
    float rate = 1.0f;
    if (s == kEnemyWindUp) {
      clip = enemyAttackAnim ? kClipAttack : kClipIdle;
    } else if (sp >= 0.25f) {
      // Run starts at the midpoint of the walk and run speeds, (1.2 + 3.5) / 2 = 2.35 m/s with the
      // defaults; the rate matches the clip's pace to the speed, within clamps.
      if (sp >= (info.walkSpeed + info.runSpeed) * 0.5f) {
        clip = kClipRun;
        rate = std::clamp(sp / info.runSpeed, 0.5f, 2.5f);
      } else {
        clip = kClipWalk;
        rate = std::clamp(sp / info.walkSpeed, 0.5f, 2.0f);
      }
    }
    e.animState[i] = clip;
    float t = e.animTime[i] + rate * dt;
    // Subtracting 64 whole clip lengths keeps the phase while bounding the float for precision.
    const float loop = 64.0f * info.clipSeconds[clip];
    if (t > loop) t -= loop;
    e.animTime[i] = t;

    const float fx = p.x - focus.x;
    const float fz = p.z - focus.z;
    // Far rows, judged by start-of-step distance from focus, refresh shownAnimTime only when
    // lodParity + frame is even, so about half of them refresh each frame.
    if (farLod && fx * fx + fz * fz > farD2) {
      e.far[i] = 1;
      ++farOut;
      if (((e.lodParity[i] + frame) & 1u) == 0) e.shownAnimTime[i] = t;
    } else {
      e.far[i] = 0;
      e.shownAnimTime[i] = t;
    }
  }
}

}  // namespace ve
