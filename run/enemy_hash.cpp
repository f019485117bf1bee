#include "run/enemy_hash.hpp"

namespace ve {

void EnemyHash::build(const float* x, const float* z, size_t n, float cellSide) {
  cell = cellSide;
  invCell = 1.0f / cellSide;
  points.resize(n);
  for (size_t i = 0; i < n; ++i) points[i] = {x[i], z[i]};
  // At least twice as many keys as points keeps most keys to a single cell's points.
  size_t table = 64;
  while (table < 2 * n) table *= 2;
  mask = static_cast<uint32_t>(table - 1);
  keys.resize(n);
  cellStart.assign(table + 1, 0);
  for (size_t i = 0; i < n; ++i) {
    keys[i] = keyOf(points[i].x, points[i].z);
    ++cellStart[keys[i] + 1];
  }
  for (size_t k = 0; k < table; ++k) cellStart[k + 1] += cellStart[k];
  cursor.assign(cellStart.begin(), cellStart.end() - 1);
  sorted.resize(n);
  for (size_t i = 0; i < n; ++i) sorted[cursor[keys[i]]++] = static_cast<uint32_t>(i);
  sortedPoints.resize(n);
  for (size_t s = 0; s < n; ++s) sortedPoints[s] = points[sorted[s]];
}

void EnemyHash::forEachInRadius(P2 c, float r, std::vector<uint32_t>& out) const {
  visitRadius(c, r, [&](uint32_t row) { out.push_back(row); });
}

bool EnemyHash::reachesFromBox(P2 c, float r, P2 p) const {
  const QueryBox b = queryBox(c, r);
  if (b.everyPoint) return true;
  if (!built()) return false;
  const int32_t px = cellCoord(p.x * invCell), pz = cellCoord(p.z * invCell);
  if (px >= b.x0 && px <= b.x1 && pz >= b.z0 && pz <= b.z1) return true;
  // Outside the box only through rounding at its edge: reached when a box cell shares its key.
  const uint32_t key = keyOfCell(px, pz, mask);
  for (int32_t cz = b.z0; cz <= b.z1; ++cz) {
    for (int32_t cx = b.x0; cx <= b.x1; ++cx) {
      if (keyOfCell(cx, cz, mask) == key) return true;
    }
  }
  return false;
}

}  // namespace ve
