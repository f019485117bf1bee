// The Pit stands map: the bowl's height profile, its splat, the ring pieces and the entry angle.
#include "app/stands_map.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "gamedata/random.hpp"

namespace ve {
namespace {

float radiusOf(const Placement& p, float c) { return std::hypot(p.x - c, p.z - c); }

TEST(StandsMap, HeightProfileOfTheDefaultBowl) {
  const ColosseumSettings s;
  struct Case {
    float d;
    float height;
  };
  // Floor to 30 m, the lip to 2.6 at 30.6, the first ramp halfway at 38.35, the top tread
  // at 5.9 to 66.6, then the wall measured from the top edge (64.1 m) to 14.9.
  const Case cases[] = {
      {0.0f, 0.0f},   {30.0f, 0.0f},   {30.3f, 1.3f},  {30.6f, 2.6f},  {37.0f, 2.6f},
      {38.35f, 3.15f}, {40.0f, 3.7f},  {49.0f, 4.8f},  {58.0f, 5.9f},  {66.0f, 5.9f},
      {67.0f, 5.9f + 9.0f * 0.725f * 0.725f * (3.0f - 2.0f * 0.725f)},
      {68.1f, 14.9f}, {75.0f, 14.9f},
  };
  for (const Case& c : cases) EXPECT_NEAR(standsHeight(s, c.d), c.height, 1e-3f) << "d " << c.d;
  // Where the outer-wall branch begins the height steps up.
  EXPECT_NEAR(standsHeight(s, 66.6f), 5.9f + 9.0f * 0.625f * 0.625f * (3.0f - 2.0f * 0.625f), 1e-2f);
  EXPECT_NEAR(standsTopEdge(s), 64.1f, 1e-4f);
}

TEST(StandsMap, EdgesOfTheFloorAndTheLip) {
  const ColosseumSettings s;
  EXPECT_EQ(standsHeight(s, s.arenaRadius), 0.0f);
  EXPECT_NEAR(standsHeight(s, s.arenaRadius + 0.6f), s.firstTierHeight, 1e-5f);
}

TEST(StandsMap, OneTierHasNoRamp) {
  ColosseumSettings s;
  s.tiers = 1;
  // The whole first step is tread up to the wall, which starts at the top edge.
  EXPECT_NEAR(standsHeight(s, 30.6f + 8.9f), 2.6f, 1e-4f);
  EXPECT_NEAR(standsTopEdge(s), 37.1f, 1e-4f);
  EXPECT_NEAR(standsHeight(s, 37.1f + 2.5f + 4.0f), 2.6f + 9.0f, 1e-3f);
}

TEST(StandsMap, ZeroWallWidthRisesOverATenthOfAMetre) {
  ColosseumSettings s;
  s.outerWallWidth = 0.0f;
  const float wallStart = 30.6f + 4 * 9.0f;  // u = n (tw + rw)
  // The wall term is s((u - 36 + 2.5) / 0.1): already full height at the start of the branch.
  EXPECT_NEAR(standsHeight(s, wallStart), 14.9f, 1e-3f);
  EXPECT_TRUE(std::isfinite(standsHeight(s, wallStart + 0.05f)));
}

TEST(StandsMap, SplatWordsByDistance) {
  const ColosseumSettings s;
  EXPECT_EQ(standsSplat(s, 0.0f), 0x00FF0000u);
  EXPECT_EQ(standsSplat(s, 29.4f), 0x00FF0000u);
  EXPECT_EQ(standsSplat(s, 29.5f), 0xFF000000u);
  EXPECT_EQ(standsSplat(s, 64.55f), 0xFF000000u);
  EXPECT_EQ(standsSplat(s, 64.65f), 0x000000FFu);
  EXPECT_EQ(standsSplat(s, 90.0f), 0x000000FFu);
}

TEST(StandsMap, TheWholeMap) {
  const ColosseumSettings s;
  int footprintCalls = 0;
  const MapData map = buildStandsMap(s, [&](uint32_t) {
    ++footprintCalls;
    return ModelFootprint{};
  });
  EXPECT_EQ(map.kind, kMapKindPitArena);
  EXPECT_EQ(map.seed, 7u);
  EXPECT_EQ(map.size, 150);
  EXPECT_EQ(map.verts, 151);
  ASSERT_EQ(map.heights.size(), 151u * 151u);
  ASSERT_EQ(map.splat.size(), 151u * 151u);
  ASSERT_EQ(map.pathDist.size(), 151u * 151u);
  for (uint8_t d : map.pathDist) ASSERT_EQ(d, 255);
  EXPECT_EQ(map.heights[75 * 151 + 75], 0.0f);
  EXPECT_EQ(map.splat[75 * 151 + 75], 0x00FF0000u);
  EXPECT_NEAR(map.heights[75 * 151 + 75 + 40], standsHeight(s, 40.0f), 1e-5f);
  EXPECT_EQ(map.spawnX, 75.0f);
  EXPECT_EQ(map.spawnZ, 75.0f);
  EXPECT_EQ(map.spawnRadius, 4.0f);
  EXPECT_EQ(map.arenaX, 75.0f);
  EXPECT_EQ(map.arenaRadius, 30.0f);
  EXPECT_EQ(map.maxSlope, 0.7f);
  EXPECT_EQ(map.playerRadius, 0.45f);
  EXPECT_TRUE(map.landmarks.empty());

  // 28 wall pieces at 69.6 m, then 16 columns at 63.1 m, each with its collider.
  ASSERT_EQ(map.placements.size(), 44u);
  ASSERT_EQ(map.colliders.size(), 44u);
  EXPECT_EQ(footprintCalls, 44);
  for (size_t i = 0; i < 28; ++i) {
    const Placement& p = map.placements[i];
    EXPECT_EQ(p.model, s.wallModel);
    EXPECT_NEAR(radiusOf(p, 75.0f), 69.6f, 1e-3f);
    const float angle = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / 28.0f;
    EXPECT_NEAR(p.yaw, angle + std::numbers::pi_v<float> / 2, 1e-5f);
    EXPECT_NEAR(p.y, map.heightAt(p.x, p.z), 1e-5f);
    EXPECT_EQ(p.collider, static_cast<int32_t>(i));
  }
  for (size_t i = 0; i < 16; ++i) {
    const Placement& p = map.placements[28 + i];
    EXPECT_EQ(p.model, s.columnModel);
    EXPECT_NEAR(radiusOf(p, 75.0f), 63.1f, 1e-3f);
    const float angle = std::numbers::pi_v<float> * static_cast<float>(2 * i + 1) / 16.0f;
    EXPECT_NEAR(p.yaw, angle + std::numbers::pi_v<float> / 2, 1e-5f);
  }
  EXPECT_GT(map.gridCells, 0);  // the collider grid is built
}

TEST(StandsMap, NoModelOrNoCountLeavesThePiecesOut) {
  ColosseumSettings s;
  s.wallModel = 0;
  s.columns = 0;
  const MapData map = buildStandsMap(s, [](uint32_t) { return ModelFootprint{}; });
  EXPECT_TRUE(map.placements.empty());
  EXPECT_TRUE(map.colliders.empty());
}

TEST(StandsMap, EntryRadiusAndAngle) {
  EXPECT_NEAR(standsEntryRadius(ColosseumSettings{}), 37.1f, 1e-4f);
  for (uint64_t clock : {0ull, 1ull, 123456789ull, ~0ull}) {
    uint64_t state = clock * kGoldenGamma - kStreamOffset;
    const uint64_t first = splitMix64(state);
    EXPECT_EQ(standsAngle(clock), static_cast<float>(first % 6283) * 0.001f);
    EXPECT_GE(standsAngle(clock), 0.0f);
    EXPECT_LE(standsAngle(clock), 6.282f);
  }
}

}  // namespace
}  // namespace ve
