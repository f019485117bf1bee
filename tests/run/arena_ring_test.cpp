/*
 * Places one arena ring piece on a sloped 150 m map and checks the placement and box collider it
 * adds, then adds a second piece whose model has no footprint. The position comes from the ring
 * centre, a distance and an angle, the height from the terrain there, the yaw turns the piece to
 * face the centre, and the footprint, scaled and turned by that yaw, sizes and offsets the
 * collider.
 */
#include "run/arena_ring.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/run/world_fixtures.hpp"

namespace ve {
namespace {

TEST(ArenaRingTest, PieceFacesTheCentreWithABlockingBox) {
  // Height 0.5 times i gives 57.5 at x = 115, the height expected of the placement.
  MapData map = test::makeMap(150, [](int32_t i, int32_t) { return 0.5f * static_cast<float>(i); });
  int calls = 0;
  const FootprintProvider provider = [&](uint32_t id) {
    ++calls;
    // The provider is asked exactly once, with the model id passed to placeArenaRingPiece.
    EXPECT_EQ(id, 0x01001201u);
    return ModelFootprint{1.0f, 0.0f, 2.0f, 0.1f, 4.0f, true};
  };
  const RingPieceContext context{75.0f, &map, &provider};
  // Distance 40 at angle 0 from the centre (75, 75) puts the piece at (115, 75), with a yaw of
  // about a quarter turn.
  placeArenaRingPiece(context, 0x01001201, 40.0f, 0.0f, 1.5f);
  EXPECT_EQ(calls, 1);
  ASSERT_EQ(map.placements.size(), 1u);
  const Placement& p = map.placements[0];
  EXPECT_EQ(p.x, 115.0f);
  EXPECT_EQ(p.z, 75.0f);
  EXPECT_FLOAT_EQ(p.y, 57.5f);
  EXPECT_FLOAT_EQ(p.yaw, 1.5707964f);
  EXPECT_EQ(p.scale, 1.5f);
  EXPECT_EQ(p.category, PlacementCategory::LandmarkPart);
  EXPECT_EQ(p.collider, 0);
  ASSERT_EQ(map.colliders.size(), 1u);
  const Collider& c = map.colliders[0];
  // The offset turns with the yaw: (1, 0) becomes (0, 1), times the scale.
  EXPECT_NEAR(c.x, 115.0f, 1e-4f);
  EXPECT_NEAR(c.z, 76.5f, 1e-4f);
  // The half width and the height are the footprint's 2 and 4 times the scale 1.5.
  EXPECT_FLOAT_EQ(c.halfX, 3.0f);
  EXPECT_FLOAT_EQ(c.halfZ, 0.2f);
  EXPECT_FLOAT_EQ(c.radius, 3.0f);
  EXPECT_FLOAT_EQ(c.base, 57.5f);
  EXPECT_FLOAT_EQ(c.height, 6.0f);
  EXPECT_EQ(c.box, 1);
  EXPECT_EQ(c.solid, 0);

  // An unknown model still gets a placement and a collider from the fallback footprint.
  const FootprintProvider missing = [](uint32_t) { return ModelFootprint{}; };
  // Half a turn with the fallback footprint still adds a collider, numbered 1 after the first.
  placeArenaRingPiece({75.0f, &map, &missing}, 7, 40.0f, 3.1415927f, 1.0f);
  EXPECT_EQ(map.placements[1].collider, 1);
  EXPECT_FLOAT_EQ(map.colliders[1].halfX, 0.4f);
  map.buildColliderGrid();
  // The colliders are not solid, so once the grid is built the ground height over the first
  // collider's centre is just the terrain height.
  EXPECT_EQ(map.groundHeightAt(115.0f, 76.5f), map.heightAt(115.0f, 76.5f));  // not solid
}

}  // namespace
}  // namespace ve
