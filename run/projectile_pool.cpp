/*
 * Adds, removes and reads the pool's parallel columns one row at a time. The shared column helpers
 * do the work for reset and removeAt, so every column stays the same length.
 */
#include "run/projectile_pool.hpp"

#include "run/column_rows.hpp"

namespace ve {

void ProjectilePool::reset() { resetColumns(*this, kMaxProjectiles); }

bool ProjectilePool::push(const ProjectileRow& r) {
  if (full()) return false;
  // Listed in the same order as the column loop below, so floats[k] lands in the matching column.
  // Any reordering must change both lists together.
  const float floats[] = {r.x, r.z, r.y, r.vx, r.vz, r.vy, r.life, r.damage, r.radius, r.splash, r.yaw};
  size_t k = 0;
  for (auto* c : {&x, &z, &y, &vx, &vz, &vy, &life, &damage, &radius, &splash, &yaw})
    c->push_back(floats[k++]);
  pierce.push_back(r.pierce);
  ability.push_back(r.ability);
  hostile.push_back(r.hostile);
  lobbed.push_back(r.lobbed);
  lastHit.push_back(r.lastHit);
  return true;
}

void ProjectilePool::removeAt(size_t row) { removeRow(*this, row); }

ProjectileRow ProjectilePool::at(size_t i) const {
  return {x[i],      z[i],      y[i],   vx[i],     vz[i],      vy[i],      life[i],   damage[i],
          radius[i], splash[i], yaw[i], pierce[i], ability[i], hostile[i], lobbed[i], lastHit[i]};
}

}  // namespace ve
