#pragma once
// EnemyHash: a spatial hash of the enemies' positions at the start of a step, rebuilt by
// counting sort every step; it answers neighbour and area queries until the next step.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "run/enemy_columns.hpp"

namespace ve {

struct EnemyHash {
  float cell = 1.0f;  // metres
  float invCell = 1.0f;
  uint32_t mask = 63;               // table size - 1
  std::vector<P2> points;           // by row
  std::vector<uint32_t> cellStart;  // table size + 1 prefix starts
  std::vector<uint32_t> cursor;
  std::vector<uint32_t> sorted;  // rows grouped by key
  std::vector<uint32_t> keys;    // per row
  std::vector<P2> sortedPoints;  // points in the order of sorted, so a key's points are contiguous

  // The cells an area query walks, or every point when the box is too large for that.
  struct QueryBox {
    int32_t x0 = 0, x1 = 0, z0 = 0, z1 = 0;
    bool everyPoint = false;
  };
  QueryBox queryBox(P2 c, float r) const {
    QueryBox b;
    b.x0 = cellCoord((c.x - r) * invCell);
    b.x1 = cellCoord((c.x + r) * invCell);
    b.z0 = cellCoord((c.z - r) * invCell);
    b.z1 = cellCoord((c.z + r) * invCell);
    const int64_t cells = (int64_t{b.x1} - b.x0 + 1) * (int64_t{b.z1} - b.z0 + 1);
    b.everyPoint = cells > 64 || cells > int64_t{mask} + 1 || cells <= 0;
    return b;
  }
  bool built() const { return cellStart.size() >= size_t{mask} + 2 && sortedPoints.size() == points.size(); }

  // Integer cell coordinate of a position value; clamped to int32, NaN to the lowest.
  static int32_t cellCoord(float v) {
    const float f = std::floor(v);
    if (!(f > -2147483648.0f)) return INT32_MIN;
    if (f >= 2147483648.0f) return INT32_MAX;
    return static_cast<int32_t>(f);
  }
  static uint32_t keyOfCell(int32_t cx, int32_t cz, uint32_t mask) {
    return ((static_cast<uint32_t>(cx) * 73856093u) ^ (static_cast<uint32_t>(cz) * 19349663u)) & mask;
  }
  uint32_t keyOf(float x, float z) const {
    return keyOfCell(cellCoord(x * invCell), cellCoord(z * invCell), mask);
  }

  // Rebuilds from n positions with the given cell side; keeps every vector's capacity.
  void build(const float* x, const float* z, size_t n, float cellSide);

  // Calls visit(row) for every hashed point within r of c (distance squared <= r squared).
  template <class F>
  void visitRadius(P2 c, float r, F&& visit) const;

  // Appends the rows within r of c to out.
  void forEachInRadius(P2 c, float r, std::vector<uint32_t>& out) const;

  // Whether visitRadius(c, r) tests a hashed point at p: its cell is in the query's box, the
  // box's key list holds its key, or the query tests every point. For points found another way.
  bool reaches(P2 c, float r, P2 p) const {
    // No farther than r along both axes (with room for rounding) is inside the box: its edges
    // are computed from c -+ r and round the same way the point's cell does.
    const float inner = r * 0.999999f;
    if (built() && std::fabs(p.x - c.x) <= inner && std::fabs(p.z - c.z) <= inner) return true;
    return reachesFromBox(c, r, p);
  }

  // The contact pass: every row within 4 m of the player that is still below rowCount (the
  // current column length), handed to contact(row) in visiting order.
  template <class F>
  void queryRadius(P2 player, size_t rowCount, F&& contact) const {
    visitRadius(player, 4.0f, [&](uint32_t row) {
      if (row < rowCount) contact(row);
    });
  }

 private:
  bool reachesFromBox(P2 c, float r, P2 p) const;
};

template <class F>
void EnemyHash::visitRadius(P2 c, float r, F&& visit) const {
  const float r2 = r * r;
  const size_t n = points.size();
  auto test = [&](uint32_t row) {
    const float dx = points[row].x - c.x;
    const float dz = points[row].z - c.z;
    if (dx * dx + dz * dz <= r2) visit(row);
  };
  const QueryBox b = queryBox(c, r);
  if (b.everyPoint) {
    for (uint32_t row = 0; row < n; ++row) test(row);
    return;
  }
  if (!built()) return;
  const int32_t x0 = b.x0, x1 = b.x1, z0 = b.z0, z1 = b.z1;
  // Only keys holding points are remembered: a second visit of an empty key adds nothing,
  // and most keys are empty (the table has at least twice as many keys as points).
  uint32_t visited[64];
  uint32_t visitedCount = 0;
  for (int32_t cz = z0; cz <= z1; ++cz) {
    for (int32_t cx = x0; cx <= x1; ++cx) {
      const uint32_t key = keyOfCell(cx, cz, mask);
      const uint32_t begin = cellStart[key];
      const uint32_t end = cellStart[key + 1];
      if (begin == end) continue;
      uint32_t k = 0;
      while (k < visitedCount && visited[k] != key) ++k;
      if (k < visitedCount) continue;
      visited[visitedCount++] = key;
      for (uint32_t s = begin; s < end; ++s) {
        const float dx = sortedPoints[s].x - c.x;
        const float dz = sortedPoints[s].z - c.z;
        if (dx * dx + dz * dz <= r2) visit(sorted[s]);
      }
    }
  }
}

}  // namespace ve
