/*
 * Exercises the terrain record behind height queries. Heights are read from a vertex grid with
 * coordinates clamped to the map, and the gradient from a pair of shifted samples. Colliders are
 * indexed in a grid of 8 m cells, whose offsets in gridStart index into gridItems. groundHeightAt
 * lifts the terrain to the top of a solid box or dome over the point, while standHeightAt only
 * takes flat tops at or below a given limit. addPlacement sets y from the terrain, and addCollider
 * turns a model footprint into a rotated, scaled collider, cleaning non-finite or negative values.
 * The tests call buildColliderGrid after adding colliders and before querying heights.
 */
#include "run/map_data.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/run/world_fixtures.hpp"

namespace ve {
namespace {

using test::addBox;
using test::addRound;
using test::flatMap;
using test::makeMap;

// Heights 10 i + j: bilinear reproduces it exactly inside the map.
MapData slopedMap() {
  // Vertex (i, j) lies at x = i, z = j, so heightAt(3.5, 5.25) reads 35 + 5 + 0.25 = 40.25.
  return makeMap(16, [](int32_t i, int32_t j) { return 10.0f * static_cast<float>(i) + static_cast<float>(j); });
}

// With size 0 every height query returns 0 and the gradient outputs are overwritten with 0.
TEST(MapDataTest, DefaultsAndEmptyMapReadsZero) {
  MapData map;
  EXPECT_EQ(map.size, 0);
  EXPECT_FLOAT_EQ(map.maxSlope, 0.7f);
  EXPECT_FLOAT_EQ(map.playerRadius, 0.45f);
  EXPECT_EQ(map.heightAt(3.0f, 4.0f), 0.0f);
  EXPECT_EQ(map.groundHeightAt(3.0f, 4.0f), 0.0f);
  EXPECT_EQ(map.standHeightAt(3.0f, 4.0f, 10.0f), 0.0f);
  float gx = 1.0f, gz = 1.0f;
  map.gradient(1.0f, 1.0f, gx, gz);
  EXPECT_EQ(gx, 0.0f);
  EXPECT_EQ(gz, 0.0f);
}

TEST(MapDataTest, HeightAtCornersEdgesAndBeyond) {
  const MapData map = slopedMap();
  // Coordinates clamp to [0, size - 0.001] before sampling: x = 40 reads at 15.999, giving 159.99
  // + 2, and z = -7 reads at 0.
  struct Case {
    float x, z, expected;
  } cases[] = {
      {0.0f, 0.0f, 0.0f},     {3.0f, 5.0f, 35.0f},   {3.5f, 5.25f, 40.25f},
      {16.0f, 0.0f, 159.99f},  // x = size reads at size - 0.001
      {40.0f, 2.0f, 161.99f},  {-5.0f, -7.0f, 0.0f}, {-1.0f, 16.0f, 15.999f},
      {std::numeric_limits<float>::quiet_NaN(), 2.0f, 2.0f},  // NaN reads as 0
  };
  for (const Case& c : cases) EXPECT_NEAR(map.heightAt(c.x, c.z), c.expected, 1e-3f) << c.x << ", " << c.z;
}

TEST(MapDataTest, GradientIsHeightDifferenceOverOneMetre) {
  const MapData map = slopedMap();
  float gx, gz;
  // Away from the edges the values match h(x + 0.5) - h(x - 0.5): 10 per metre in x and 1 in z.
  map.gradient(5.0f, 5.0f, gx, gz);
  EXPECT_NEAR(gx, 10.0f, 1e-4f);
  EXPECT_NEAR(gz, 1.0f, 1e-4f);
  // At the edge the shifted sample is clamped, so the difference spans half a metre.
  map.gradient(0.0f, 0.0f, gx, gz);
  EXPECT_NEAR(gx, 5.0f, 1e-4f);
  EXPECT_NEAR(gz, 0.5f, 1e-4f);
}

TEST(MapDataTest, GridWithoutCollidersAndGridCounts) {
  MapData map = flatMap(600, 2.0f);
  // 76 = 600 / 8 + 1 cells a side, and the 60 m map below gets ceil(60 / 8) + 1 = 9.
  EXPECT_EQ(map.gridCells, 76);
  // One offset per cell plus an end, so cell c spans gridItems[gridStart[c], gridStart[c + 1]);
  // with no colliders every offset is 0.
  EXPECT_EQ(map.gridStart.size(), 76u * 76u + 1u);
  for (uint32_t s : map.gridStart) ASSERT_EQ(s, 0u);
  EXPECT_TRUE(map.gridItems.empty());
  EXPECT_EQ(map.groundHeightAt(100.5f, 7.0f), 2.0f);
  EXPECT_EQ(map.standHeightAt(100.5f, 7.0f, 50.0f), 2.0f);
  MapData pit = flatMap(60);
  EXPECT_EQ(pit.gridCells, 9);
}

TEST(MapDataTest, GridListsEveryOverlappedCellInIndexOrder) {
  MapData map = flatMap(60);
  addRound(map, 8.0f, 8.0f, 1.0f, 0.0f, 1.0f, true);   // cells x 0..1, z 0..1
  addBox(map, 30.0f, 4.0f, 3.0f, 4.0f, 0.0f, 1.0f, true);  // reach 5: x 3..4, z 0..1
  addRound(map, 500.0f, 500.0f, 1.0f, 0.0f, 1.0f, true);  // off the grid: no cell
  addRound(map, -3.0f, 4.0f, 1.0f, 0.0f, 1.0f, true);     // trunc(-4 / 8) = 0: cell 0
  // Each collider is listed in every cell its reach overlaps, with colliders in index order within
  // a cell: 4 + 4 + 1 entries in all.
  map.buildColliderGrid();
  auto cell = [&](int32_t cx, int32_t cz) {
    const size_t c = static_cast<size_t>(cz * map.gridCells + cx);
    return std::vector<uint32_t>(map.gridItems.begin() + map.gridStart[c], map.gridItems.begin() + map.gridStart[c + 1]);
  };
  EXPECT_EQ(cell(0, 0), (std::vector<uint32_t>{0, 3}));
  EXPECT_EQ(cell(1, 1), (std::vector<uint32_t>{0}));
  EXPECT_EQ(cell(3, 0), (std::vector<uint32_t>{1}));
  EXPECT_EQ(cell(4, 1), (std::vector<uint32_t>{1}));
  EXPECT_EQ(cell(5, 0), (std::vector<uint32_t>{}));
  EXPECT_EQ(map.gridItems.size(), 4u + 4u + 1u);
}

TEST(MapDataTest, BoxColliderEdgesAndSolidity) {
  MapData map = flatMap(60, 1.0f);
  // The top is base + height = 1 + 3 = 4 m, over x from 18 to 22 and z from 19 to 21.
  addBox(map, 20.0f, 20.0f, 2.0f, 1.0f, 1.0f, 3.0f, true);
  addBox(map, 40.0f, 40.0f, 2.0f, 2.0f, 1.0f, 3.0f, false);
  // Rotated a quarter turn: its long side runs along z.
  addBox(map, 20.0f, 40.0f, 2.0f, 0.5f, 1.0f, 1.0f, true, 1.5707964f);
  map.buildColliderGrid();
  EXPECT_EQ(map.groundHeightAt(20.0f, 20.0f), 4.0f);
  EXPECT_EQ(map.groundHeightAt(21.9f, 20.9f), 4.0f);
  EXPECT_EQ(map.groundHeightAt(22.0f, 20.0f), 1.0f);  // on the side: outside
  EXPECT_EQ(map.standHeightAt(22.0f, 20.0f, 10.0f), 1.0f);
  EXPECT_EQ(map.standHeightAt(20.0f, 20.0f, 4.0f), 4.0f);
  EXPECT_EQ(map.standHeightAt(20.0f, 20.0f, 3.9f), 1.0f);  // top above the limit
  EXPECT_EQ(map.groundHeightAt(40.0f, 40.0f), 1.0f);       // not solid
  EXPECT_EQ(map.standHeightAt(40.0f, 40.0f, 10.0f), 1.0f);
  // The quarter turn swaps the extents, so z spans 38 to 42 and x only 19.5 to 20.5, with a top of
  // 1 + 1 = 2.
  EXPECT_EQ(map.groundHeightAt(20.0f, 41.8f), 2.0f);
  EXPECT_EQ(map.groundHeightAt(21.8f, 40.0f), 1.0f);
}

TEST(MapDataTest, RoundColliderDomeAndFlatTop) {
  MapData map = flatMap(60, 0.0f);
  addRound(map, 30.0f, 30.0f, 2.0f, 0.0f, 4.0f, true);
  addRound(map, 30.0f, 30.0f, 3.0f, 0.0f, 2.0f, true);  // a lower, wider top under it
  map.buildColliderGrid();
  EXPECT_FLOAT_EQ(map.groundHeightAt(30.0f, 30.0f), 4.0f);
  // Off centre the dome falls as height × sqrt(1 - (d / r)²): d = 1 and r = 2 give 4 × sqrt(0.75).
  EXPECT_NEAR(map.groundHeightAt(31.0f, 30.0f), 4.0f * std::sqrt(0.75f), 1e-5f);
  EXPECT_FLOAT_EQ(map.standHeightAt(31.7f, 30.0f, 10.0f), 4.0f);  // within sqrt(0.8) r
  EXPECT_FLOAT_EQ(map.standHeightAt(31.8f, 30.0f, 10.0f), 2.0f);  // beyond: the wider top
  EXPECT_FLOAT_EQ(map.standHeightAt(30.0f, 30.0f, 3.0f), 2.0f);   // limit below the high top
  EXPECT_FLOAT_EQ(map.groundHeightAt(33.0f, 30.0f), 0.0f);        // rim of the wider dome
}

TEST(MapDataTest, CellLookupTruncatesTowardZero) {
  MapData map = flatMap(16, 0.0f);
  addBox(map, 0.0f, 0.0f, 10.0f, 10.0f, 0.0f, 5.0f, true);
  map.buildColliderGrid();
  // 16 m gives ceil(16 / 8) + 1 = 3 cells a side, so the grid covers coordinates from 0 up to 24.
  EXPECT_EQ(map.gridCells, 3);
  EXPECT_EQ(map.groundHeightAt(-7.9f, 1.0f), 5.0f);  // cell 0
  EXPECT_EQ(map.groundHeightAt(-8.0f, 1.0f), 0.0f);  // cell -1: terrain
  EXPECT_EQ(map.groundHeightAt(2.0f, 24.0f), 0.0f);  // at 8 * gridCells: terrain
  EXPECT_EQ(map.groundHeightAt(std::numeric_limits<float>::quiet_NaN(), 1.0f), 0.0f);
}

TEST(MapDataTest, AddPlacementAndCollider) {
  MapData map = slopedMap();
  // y is the terrain at (4, 3), which is 10 × 4 + 3 = 43; the placement has no collider until
  // addCollider links one.
  Placement& p = map.addPlacement(0x02000123, 4.0f, 3.0f, 1.5707964f, 2.0f, PlacementCategory::Chest);
  EXPECT_EQ(p.y, 43.0f);
  EXPECT_EQ(p.collider, -1);
  EXPECT_EQ(p.category, PlacementCategory::Chest);
  // The offset (1, 0.5), the halves (0.75, 0.25) and the height 3 are all scaled by the placement
  // scale of 2, and the base is the placement's y.
  map.addCollider(0, ModelFootprint{1.0f, 0.5f, 0.75f, 0.25f, 3.0f, true}, true, true, 1.0f);
  ASSERT_EQ(map.colliders.size(), 1u);
  const Collider& c = map.colliders[0];
  EXPECT_EQ(map.placements[0].collider, 0);
  // Yaw 90 degrees turns the offset (1, 0.5) into (-0.5, 1), times the scale.
  EXPECT_NEAR(c.x, 3.0f, 1e-5f);
  EXPECT_NEAR(c.z, 5.0f, 1e-5f);
  EXPECT_FLOAT_EQ(c.halfX, 1.5f);
  EXPECT_FLOAT_EQ(c.halfZ, 0.5f);
  EXPECT_FLOAT_EQ(c.radius, 1.5f);
  EXPECT_FLOAT_EQ(c.base, 43.0f);
  EXPECT_FLOAT_EQ(c.height, 6.0f);
  EXPECT_EQ(c.box, 1);
  EXPECT_EQ(c.solid, 1);

  // The factor scales the extents only; a zero footprint still gets 0.2 m half extents.
  map.addPlacement(1, 8.0f, 8.0f, 0.0f, 1.0f, PlacementCategory::Lifestone);
  map.addCollider(1, ModelFootprint{2.0f, 0.0f, 0.0f, 0.0f, 0.0f, true}, false, false, 0.6f);
  EXPECT_FLOAT_EQ(map.colliders[1].x, 10.0f);
  EXPECT_FLOAT_EQ(map.colliders[1].halfX, 0.2f);
  EXPECT_FLOAT_EQ(map.colliders[1].radius, 0.2f);
}

TEST(MapDataTest, FootprintsFromOutsideAreSanitised) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  MapData map = flatMap(60);
  map.addPlacement(1, 30.0f, 30.0f, 0.0f, 1.0f, PlacementCategory::LandmarkPart);
  // Non-finite offsets count as 0, so the collider stays on the placement; NaN or negative halves
  // fall to the 0.2 m floor, and a -inf height falls to 0.
  map.addCollider(0, ModelFootprint{nan, inf, -3.0f, nan, -inf, true}, true, true, 1.0f);
  const Collider& c = map.colliders[0];
  EXPECT_EQ(c.x, 30.0f);
  EXPECT_EQ(c.z, 30.0f);
  EXPECT_EQ(c.halfX, 0.2f);
  EXPECT_EQ(c.halfZ, 0.2f);
  EXPECT_EQ(c.height, 0.0f);
  // A huge but finite footprint covers the grid without overflowing the cell arithmetic.
  map.addPlacement(1, 10.0f, 10.0f, 0.0f, 1.0f, PlacementCategory::LandmarkPart);
  map.addCollider(1, ModelFootprint{0.0f, 0.0f, 1e30f, 1e30f, 1.0f, true}, true, true, 1.0f);
  map.buildColliderGrid();
  // The first collider takes one cell, and the huge one takes every cell of the 9 × 9 grid of a 60
  // m map.
  EXPECT_EQ(map.gridItems.size(), 1u + 81u);
}

}  // namespace
}  // namespace ve
