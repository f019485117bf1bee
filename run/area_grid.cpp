/*
 * Builds the grid in three passes over the points. The first finds the bounding box of the finite
 * points. The second counts points per cell into cellStart. The third scatters point rows and
 * positions into cell order, a counting sort.
 */
#include "run/area_grid.hpp"

#include <algorithm>
#include <cmath>

namespace ve {

namespace {

constexpr uint32_t kNoCell = UINT32_MAX;

bool finite(P2 p) { return std::isfinite(p.x) && std::isfinite(p.z); }

}  // namespace

bool AreaGrid::answers(P2 c, float r) {
  return finite(c) && std::isfinite(r) && r >= 0.0f && std::isfinite(r * r);
}

void AreaGrid::build(const float* x, const float* z, size_t n, float cellSide) {
  float minX = 0.0f, maxX = 0.0f, minZ = 0.0f, maxZ = 0.0f;
  bool any = false;
  for (size_t i = 0; i < n; ++i) {
    if (!finite({x[i], z[i]})) continue;
    if (!any) {
      minX = maxX = x[i];
      minZ = maxZ = z[i];
      any = true;
    }
    minX = std::min(minX, x[i]), maxX = std::max(maxX, x[i]);
    minZ = std::min(minZ, z[i]), maxZ = std::max(maxZ, z[i]);
  }
  cols = rows = 0;
  cellStart.assign(1, 0);
  sorted.clear();
  sortedPoints.clear();
  // With no finite point, cols stays 0 and visitRadius returns at once.
  if (!any) return;
  // Extents in double: the spread of two finite floats may not fit a float.
  const double spread = std::max(double{maxX} - minX, double{maxZ} - minZ);
  // Cells grow until the spread fits in kMaxSide cells: a 1000 m spread with cellSide 2 gives 1000
  // / 255, about 3.92 m cells.
  cell = static_cast<float>(std::max(static_cast<double>(cellSide), spread / (kMaxSide - 1)));
  if (!(cell > 0.0f)) cell = 1.0f;
  invCell = 1.0f / cell;
  originX = minX, originZ = minZ;
  cols = rows = kMaxSide;  // lets column() and row() reach every cell while measuring
  cols = column(maxX) + 1;
  rows = row(maxZ) + 1;

  cellOf.resize(n);
  cellStart.assign(static_cast<size_t>(cols) * static_cast<size_t>(rows) + 1, 0);
  for (size_t i = 0; i < n; ++i) {
    if (!finite({x[i], z[i]})) {
      cellOf[i] = kNoCell;
      continue;
    }
    cellOf[i] = static_cast<uint32_t>(row(z[i]) * cols + column(x[i]));
    // Counting into slot cell + 1 lets the running sum below turn each count into the next cell's
    // start.
    ++cellStart[cellOf[i] + 1];
  }
  for (size_t k = 1; k < cellStart.size(); ++k) cellStart[k] += cellStart[k - 1];
  sorted.resize(cellStart.back());
  sortedPoints.resize(cellStart.back());
  for (size_t i = 0; i < n; ++i) {
    if (cellOf[i] == kNoCell) continue;
    // The post-increment advances the cell's start as each point lands, keeping input order within
    // a cell.
    const uint32_t s = cellStart[cellOf[i]]++;
    sorted[s] = static_cast<uint32_t>(i);
    sortedPoints[s] = {x[i], z[i]};
  }
  // The fill advanced every start to the next cell's: shift them back.
  for (size_t k = cellStart.size() - 1; k > 0; --k) cellStart[k] = cellStart[k - 1];
  cellStart[0] = 0;
}

}  // namespace ve
