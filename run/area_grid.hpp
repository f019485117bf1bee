#pragma once
// AreaGrid: positions bucketed in a dense grid whose cells never share a bucket, rebuilt by
// counting sort, for area queries whose users do not depend on the order points are visited
// in. A query visits exactly the points the enemy hash's distance test accepts.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "run/enemy_columns.hpp"

namespace ve {

struct AreaGrid {
  // Cells per side at most; a wider spread of points gets larger cells.
  static constexpr int32_t kMaxSide = 256;

  float cell = 1.0f;
  float invCell = 1.0f;
  float originX = 0.0f, originZ = 0.0f;
  int32_t cols = 0, rows = 0;
  std::vector<uint32_t> cellStart;  // cols * rows + 1 prefix starts
  std::vector<uint32_t> sorted;     // point rows grouped by cell
  std::vector<P2> sortedPoints;     // the points in the order of sorted
  std::vector<uint32_t> cellOf;     // scratch: each point's cell, or none

  // Rebuilds from n positions with cells of at least cellSide metres; keeps every vector's
  // capacity. Points with a non-finite coordinate are left out: no query below reaches them.
  void build(const float* x, const float* z, size_t n, float cellSide);

  // Whether visitRadius answers for this centre and radius: both finite, r >= 0 and r * r
  // finite. Other queries belong to the hash.
  static bool answers(P2 c, float r);

  // Calls visit(row, point) for every point within r of c (distance squared <= r squared,
  // computed as the hash computes it), in no particular order. Only when answers(c, r).
  template <class F>
  void visitRadius(P2 c, float r, F&& visit) const;

 private:
  // One formula for points and query edges: it never decreases as the coordinate grows, so a
  // point inside an edge's reach is never put in a cell outside the query's box. Truncation
  // is the floor here: smaller values are clamped to cell 0 first.
  static int32_t cellIndex(float v, float origin, float inv, int32_t count) {
    const float f = (v - origin) * inv;
    if (!(f > 0.0f)) return 0;
    return f < static_cast<float>(count - 1) ? static_cast<int32_t>(f) : count - 1;
  }
  int32_t column(float x) const { return cellIndex(x, originX, invCell, cols); }
  int32_t row(float z) const { return cellIndex(z, originZ, invCell, rows); }
};

template <class F>
void AreaGrid::visitRadius(P2 c, float r, F&& visit) const {
  if (cols == 0) return;
  const float r2 = r * r;
  // The box is widened past r so that rounding in the distance test or in the cell of a
  // point can never leave out a point the test accepts.
  const float ax = c.x < 0.0f ? -c.x : c.x;
  const float az = c.z < 0.0f ? -c.z : c.z;
  const float reach = r + 1e-4f + 1e-5f * (ax + az + r);
  const int32_t x0 = column(c.x - reach), x1 = column(c.x + reach);
  const int32_t z0 = row(c.z - reach), z1 = row(c.z + reach);
  // Slots that pass are gathered without a branch per point, then visited.
  uint32_t hits[64];
  uint32_t count = 0;
  auto flush = [&] {
    for (uint32_t k = 0; k < count; ++k) visit(sorted[hits[k]], sortedPoints[hits[k]]);
    count = 0;
  };
  for (int32_t cz = z0; cz <= z1; ++cz) {
    const size_t base = static_cast<size_t>(cz) * static_cast<size_t>(cols);
    const uint32_t end = cellStart[base + static_cast<size_t>(x1) + 1];
    for (uint32_t s = cellStart[base + static_cast<size_t>(x0)]; s < end; ++s) {
      const float dx = sortedPoints[s].x - c.x;
      const float dz = sortedPoints[s].z - c.z;
      hits[count] = s;
      count += dx * dx + dz * dz <= r2 ? 1u : 0u;
      if (count == 64) flush();
    }
  }
  flush();
}

}  // namespace ve
