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

}  // namespace ve
