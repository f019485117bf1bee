/*
 * Compares AreaGrid radius queries with EnemyHash as the reference over four point sets: a dense
 * crowd, a wide spread on a coarser grid, points stacked on half-metre cell edges, and a crowd
 * with far outliers and non-finite rows. For each query the rows the grid visits are passed
 * through the hash's own reach test, sorted, and must equal the hash's sorted rows. Further tests
 * check which centres and radii the grid agrees to answer, and that an empty or rebuilt grid holds
 * only the points of its last build.
 */
#include "run/area_grid.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "run/enemy_hash.hpp"

namespace ve {
namespace {

// The rows the grid finds that the hash's own walk also reaches, ascending.
std::vector<uint32_t> gridRows(const AreaGrid& grid, const EnemyHash& hash, P2 c, float r) {
  std::vector<uint32_t> rows;
  // Visits are filtered by the hash's reaches test, so the grid may offer extra candidates beyond
  // the radius as long as it misses none the hash finds.
  grid.visitRadius(c, r, [&](uint32_t row, P2 p) {
    // The point handed with each row must equal the point the hash stored for that same row, so
    // both number the rows alike.
    EXPECT_EQ(p.x, hash.points[row].x);
    EXPECT_EQ(p.z, hash.points[row].z);
    if (hash.reaches(c, r, p)) rows.push_back(row);
  });
  // Sorting takes visit order out of the comparison.
  std::sort(rows.begin(), rows.end());
  return rows;
}

std::vector<uint32_t> hashRows(const EnemyHash& hash, P2 c, float r) {
  std::vector<uint32_t> rows;
  hash.forEachInRadius(c, r, rows);
  std::sort(rows.begin(), rows.end());
  return rows;
}

struct PointSet {
  const char* name;
  float hashCell;
  float gridCell;
  std::vector<P2> points;
};

std::vector<PointSet> pointSets() {
  // Fixed seeds give the same point sets and queries on every run.
  std::mt19937 gen(7);
  std::uniform_real_distribution<float> wide(0.0f, 200.0f), near(95.0f, 105.0f), step(0.0f, 40.0f);
  PointSet crowd{"a crowd around one place", 1.0f, 1.0f, {}};
  for (int k = 0; k < 1500; ++k) crowd.points.push_back({near(gen), near(gen)});
  PointSet spread{"spread over the map, coarse grid", 1.6f, 4.0f, {}};
  for (int k = 0; k < 600; ++k) spread.points.push_back({wide(gen), wide(gen)});
  // Whole and half metres and stacked rows: points on cell edges and query-box edges.
  PointSet edges{"on cell edges, stacked", 1.0f, 0.5f, {}};
  for (int k = 0; k < 400; ++k) {
    // floor of a value in [0, 40) times 0.5 plus 80 puts each coordinate on a half-metre step from
    // 80 to 99.5, which with 0.5 m grid cells lands on a cell edge.
    const P2 p{std::floor(step(gen)) * 0.5f + 80.0f, std::floor(step(gen)) * 0.5f + 80.0f};
    edges.points.push_back(p);
    // Every fifth point is pushed twice, so some rows share one position exactly.
    if (k % 5 == 0) edges.points.push_back(p);
  }
  // Far outliers make the grid's cells large; rows with a non-finite coordinate are never found.
  PointSet outliers{"outliers and non-finite rows", 1.0f, 1.0f, crowd.points};
  // Keeps the first 300 crowd points, then adds one huge but finite row and three rows with an
  // infinite or NaN coordinate.
  outliers.points.resize(300);
  outliers.points.push_back({-3.0e38f, 2.0e38f});
  outliers.points.push_back({std::numeric_limits<float>::infinity(), 100.0f});
  outliers.points.push_back({std::numeric_limits<float>::quiet_NaN(), 100.0f});
  outliers.points.push_back({100.0f, -std::numeric_limits<float>::infinity()});
  return {crowd, spread, edges, outliers};
}

TEST(AreaGridTest, FindsWhatTheHashFinds) {
  std::mt19937 gen(11);
  std::uniform_real_distribution<float> centre(75.0f, 125.0f), radius(0.0f, 6.0f), edge(0.0f, 40.0f);
  for (const PointSet& set : pointSets()) {
    std::vector<float> xs, zs;
    for (const P2& p : set.points) xs.push_back(p.x), zs.push_back(p.z);
    EnemyHash hash;
    hash.build(xs.data(), zs.data(), xs.size(), set.hashCell);
    AreaGrid grid;
    grid.build(xs.data(), zs.data(), xs.size(), set.gridCell);
    size_t found = 0;
    for (int q = 0; q < 3000; ++q) {
      P2 c{centre(gen), centre(gen)};
      float r = radius(gen);
      if (q % 3 == 0) {  // centres and radii that put box edges on cell edges
        c = {std::floor(edge(gen)) * 0.5f + 80.0f, std::floor(edge(gen)) * 0.5f + 80.0f};
        // The radius is rounded down to a half metre: 3.7 becomes 3.5.
        r = std::floor(r * 2.0f) * 0.5f;
      }
      // Every query here is finite with a radius below 6, so the grid has to accept it before the
      // results are compared.
      ASSERT_TRUE(AreaGrid::answers(c, r));
      const std::vector<uint32_t> expected = hashRows(hash, c, r);
      ASSERT_EQ(gridRows(grid, hash, c, r), expected)
          << set.name << " at " << c.x << ", " << c.z << " r " << r;
      found += expected.size();
    }
    EXPECT_GT(found, 1000u) << set.name;  // the queries are not all empty
  }
}

TEST(AreaGridTest, AnswersOnlyFiniteQueries) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // A zero radius is accepted; a NaN or infinite centre and a negative radius are refused.
  EXPECT_TRUE(AreaGrid::answers({1.0f, 2.0f}, 0.0f));
  EXPECT_FALSE(AreaGrid::answers({nan, 2.0f}, 1.0f));
  EXPECT_FALSE(AreaGrid::answers({1.0f, inf}, 1.0f));
  EXPECT_FALSE(AreaGrid::answers({1.0f, 2.0f}, -0.5f));
  EXPECT_FALSE(AreaGrid::answers({1.0f, 2.0f}, 1e20f));  // its square is not finite
}

TEST(AreaGridTest, EmptyAndRebuiltGridsHoldOnlyTheLastPoints) {
  AreaGrid grid;
  int visits = 0;
  // An empty build from null arrays leaves nothing to visit, even for a radius of 10.
  grid.build(nullptr, nullptr, 0, 1.0f);
  grid.visitRadius({0.0f, 0.0f}, 10.0f, [&](uint32_t, P2) { ++visits; });
  EXPECT_EQ(visits, 0);
  const float xs[] = {1.0f, 50.0f}, zs[] = {1.0f, 50.0f}, five[] = {5.0f};
  grid.build(xs, zs, 2, 1.0f);
  // The second build replaces the first, so a radius of 100 that would reach both earlier points
  // finds only the single point at (5, 5) as row 0.
  grid.build(five, five, 1, 1.0f);
  std::vector<uint32_t> rows;
  grid.visitRadius({5.0f, 5.0f}, 100.0f, [&](uint32_t row, P2) { rows.push_back(row); });
  EXPECT_EQ(rows, std::vector<uint32_t>{0});
}

}  // namespace
}  // namespace ve
