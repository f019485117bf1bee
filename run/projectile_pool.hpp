#pragma once
// ProjectilePool: every projectile in flight, the player's and the enemies', as parallel
// columns of equal length reserved once for the pool's limit, so a run never reallocates.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ve {

inline constexpr size_t kMaxProjectiles = 2000;

// One projectile, as added to or read from the pool.
struct ProjectileRow {
  float x = 0.0f, z = 0.0f, y = 0.0f;
  float vx = 0.0f, vz = 0.0f, vy = 0.0f;  // m/s; vy only matters when lobbed
  float life = 0.0f;                      // seconds left
  float damage = 0.0f;
  float radius = 0.0f;
  float splash = 0.0f;   // 0 = single target
  float yaw = 0.0f;      // heading for drawing
  uint8_t pierce = 0;    // further enemies after the first, 0..127
  uint8_t ability = 0;   // casting ability; 255 for the final boss's ring
  uint8_t hostile = 0;   // 1 hurts the player
  uint8_t lobbed = 0;    // falls under gravity and acts on landing
  int32_t lastHit = -1;  // entity hit last
  bool operator==(const ProjectileRow&) const = default;
};

struct ProjectilePool {
  std::vector<float> x, z, y, vx, vz, vy, life, damage, radius, splash, yaw;
  std::vector<uint8_t> pierce, ability, hostile, lobbed;
  std::vector<int32_t> lastHit;

  size_t size() const { return x.size(); }
  bool full() const { return size() >= kMaxProjectiles; }
  // Empties every column and reserves the pool's limit in each.
  void reset();
  // Appends a row; false (nothing added) when the pool is full.
  bool push(const ProjectileRow& row);
  // The last row moves into `row` and the pool shrinks by one; order is not kept.
  void removeAt(size_t row);
  ProjectileRow at(size_t row) const;

  template <class F>
  void forEachColumn(F&& f) {
    for (auto* c : {&x, &z, &y, &vx, &vz, &vy, &life, &damage, &radius, &splash, &yaw}) f(*c);
    for (auto* c : {&pierce, &ability, &hostile, &lobbed}) f(*c);
    f(lastHit);
  }
};

}  // namespace ve
