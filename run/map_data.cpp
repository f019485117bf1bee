/*
 * Terrain and collider queries for a map. heightAt interpolates a (size + 1) squared vertex grid.
 * buildColliderGrid buckets each collider into every cell its bounding square touches. collidersAt
 * returns one cell's bucket. groundHeightAt and standHeightAt raise the terrain height by the
 * solid colliders in that bucket. collidersAt reads only the grid, so colliders added by
 * addCollider are unseen until buildColliderGrid runs again.
 */
#include "run/map_data.hpp"

#include <algorithm>
#include <cmath>

#include "run/grid_span.hpp"

namespace ve {
namespace {

// Clamp to [0, hi] that also sends NaN to 0, so no float-to-int conversion below is undefined.
inline float clampCoord(float v, float hi) { return v > 0.0f ? (v < hi ? v : hi) : 0.0f; }

}  // namespace

float MapData::heightAt(float x, float z) const {
  // A missing height array, or one not sized for verts = size + 1, gives flat ground at 0.
  if (size <= 0 || heights.size() < static_cast<size_t>(verts) * static_cast<size_t>(verts) || verts != size + 1) {
    return 0.0f;
  }
  // Clamping just under size keeps i + 1 <= size, so row0[1] and row1 stay in bounds; on size 64,
  // x = 70 becomes 63.999, reading vertices 63 and 64.
  const float hi = static_cast<float>(size) - 0.001f;
  x = clampCoord(x, hi);
  z = clampCoord(z, hi);
  const int32_t i = static_cast<int32_t>(x);
  const int32_t j = static_cast<int32_t>(z);
  const float fx = x - static_cast<float>(i);
  const float fz = z - static_cast<float>(j);
  const float* row0 = heights.data() + static_cast<size_t>(j) * static_cast<size_t>(verts) + i;
  const float* row1 = row0 + verts;
  // Bilinear: interpolate along x on two vertex rows, then between them along z.
  const float a = row0[0] + fx * (row0[1] - row0[0]);
  const float b = row1[0] + fx * (row1[1] - row1[0]);
  return a + fz * (b - a);
}

void MapData::gradient(float x, float z, float& gx, float& gz) const {
  const float hi = static_cast<float>(size) - 0.001f;
  const float cx = clampCoord(x, hi);
  const float cz = clampCoord(z, hi);
  // A height difference over 1 m centred on the point; near the edges the clamped samples make it
  // one-sided and shorter.
  gx = heightAt(clampCoord(x + 0.5f, hi), cz) - heightAt(clampCoord(x - 0.5f, hi), cz);
  gz = heightAt(cx, clampCoord(z + 0.5f, hi)) - heightAt(cx, clampCoord(z - 0.5f, hi));
}

MapData::CellRange MapData::collidersAt(float x, float z) const {
  const float fx = x * 0.125f;
  const float fz = z * 0.125f;
  const float cells = static_cast<float>(gridCells);
  // Truncation toward zero: anything in (-1, 0) is column 0. NaN fails both tests.
  if (!(fx > -1.0f && fx < cells && fz > -1.0f && fz < cells)) return {};
  const size_t c = static_cast<size_t>(static_cast<int32_t>(fz)) * static_cast<size_t>(gridCells) +
                   static_cast<size_t>(static_cast<int32_t>(fx));
  // An unbuilt grid (empty gridStart) yields no colliders.
  if (c + 1 >= gridStart.size()) return {};
  return {gridItems.data() + gridStart[c], gridItems.data() + gridStart[c + 1]};
}

float MapData::groundHeightAt(float x, float z) const {
  float r = heightAt(x, z);
  const CellRange cell = collidersAt(x, z);
  for (const uint32_t* it = cell.begin; it != cell.end; ++it) {
    const Collider& c = colliders[*it];
    if (!c.solid) continue;
    const float dx = x - c.x;
    const float dz = z - c.z;
    if (c.box) {
      const float lx = dx * c.cosYaw + dz * c.sinYaw;
      const float lz = dz * c.cosYaw - dx * c.sinYaw;
      // Boxes are tested in their rotated local frame. Round colliders are domes: base + height *
      // sqrt(1 - q), so q = 0.75 gives half the height.
      if (std::fabs(lx) < c.halfX && std::fabs(lz) < c.halfZ) r = std::max(r, c.top());
    } else {
      const float q = (dx * dx + dz * dz) / (c.radius * c.radius);
      if (q < 1.0f) r = std::max(r, c.base + c.height * std::sqrt(1.0f - q));
    }
  }
  return r;
}

float MapData::standHeightAt(float x, float z, float limit) const {
  float r = heightAt(x, z);
  const CellRange cell = collidersAt(x, z);
  for (const uint32_t* it = cell.begin; it != cell.end; ++it) {
    const Collider& c = colliders[*it];
    if (!c.solid) continue;
    const float t = c.top();
    // Only tops at or below limit and above the best so far count, so a surface too high to step
    // onto is skipped. Round colliders are flat here and need distance under sqrt(0.8) of the
    // radius.
    if (!(t <= limit && t > r)) continue;
    const float dx = x - c.x;
    const float dz = z - c.z;
    bool inside;
    if (c.box) {
      const float lx = dx * c.cosYaw + dz * c.sinYaw;
      const float lz = dz * c.cosYaw - dx * c.sinYaw;
      inside = std::fabs(lx) < c.halfX && std::fabs(lz) < c.halfZ;
    } else {
      inside = dx * dx + dz * dz < 0.8f * c.radius * c.radius;
    }
    if (inside) r = t;
  }
  return r;
}

void MapData::buildColliderGrid() {
  // One cell beyond ceil(size / 8); e.g. size 100 gives 14 cells per side.
  gridCells = static_cast<int32_t>(std::ceil(static_cast<double>(std::max(size, 0)) / 8.0)) + 1;
  const size_t cellCount = static_cast<size_t>(gridCells) * static_cast<size_t>(gridCells);
  gridStart.assign(cellCount + 1, 0);

  // Each pass visits the same rectangles: the collider's bounding square in cells.
  auto forEachCell = [&](const Collider& c, auto&& visit) {
    // A box reaches its half-diagonal, so any yaw stays covered.
    const float reach = c.box ? std::sqrt(c.halfX * c.halfX + c.halfZ * c.halfZ) : c.radius;
    int32_t x0, x1, z0, z1;
    gridSpan((c.x - reach) / kColliderCellSize, (c.x + reach) / kColliderCellSize, gridCells, x0, x1);
    gridSpan((c.z - reach) / kColliderCellSize, (c.z + reach) / kColliderCellSize, gridCells, z0, z1);
    for (int32_t cz = z0; cz <= z1; ++cz) {
      for (int32_t cx = x0; cx <= x1; ++cx) {
        visit(static_cast<size_t>(cz) * static_cast<size_t>(gridCells) + static_cast<size_t>(cx));
      }
    }
  };

  // Counting sort: count per cell, prefix sums, then fill with a cursor. Both passes use
  // forEachCell, so counts and fills cannot disagree; within a cell, colliders keep index order.
  for (const Collider& c : colliders) forEachCell(c, [&](size_t cell) { ++gridStart[cell + 1]; });
  for (size_t c = 0; c < cellCount; ++c) gridStart[c + 1] += gridStart[c];
  gridItems.assign(gridStart.back(), 0);
  std::vector<uint32_t> cursor(gridStart.begin(), gridStart.end() - 1);
  for (size_t i = 0; i < colliders.size(); ++i) {
    forEachCell(colliders[i], [&](size_t cell) { gridItems[cursor[cell]++] = static_cast<uint32_t>(i); });
  }
}

Placement& MapData::addPlacement(uint32_t model, float x, float z, float yaw, float scale,
                                 PlacementCategory category) {
  Placement p;
  p.model = model;
  p.x = x;
  p.z = z;
  // y is the terrain height at placement time; collider stays -1 until addCollider links one.
  p.y = heightAt(x, z);
  p.yaw = yaw;
  p.scale = scale;
  p.category = category;
  p.collider = -1;
  return placements.emplace_back(p);
}

void MapData::addCollider(size_t placement, const ModelFootprint& given, bool solid, bool box, float extentFactor) {
  const ModelFootprint f = sanitizedFootprint(given);
  Placement& p = placements[placement];
  const float s = p.scale;
  const float c = std::cos(p.yaw);
  const float n = std::sin(p.yaw);
  Collider col;
  // The footprint offset is scaled and rotated by the placement's yaw. Half extents are at least
  // 0.2 m, and the round radius is the larger half extent.
  col.x = p.x + s * (c * f.offsetX - n * f.offsetZ);
  col.z = p.z + s * (c * f.offsetZ + n * f.offsetX);
  col.halfX = std::max(0.2f, s * f.halfX * extentFactor);
  col.halfZ = std::max(0.2f, s * f.halfZ * extentFactor);
  col.radius = std::max(col.halfX, col.halfZ);
  col.base = p.y;
  col.height = s * f.height;
  col.cosYaw = c;
  col.sinYaw = n;
  col.box = box ? 1 : 0;
  col.solid = solid ? 1 : 0;
  p.collider = static_cast<int32_t>(colliders.size());
  colliders.push_back(col);
}

}  // namespace ve
