/*
 * Checks map generation from a seed and a biome: the same request gives byte-identical maps
 * through eight timed stages. Each stage's output is traced back to its rules, from the arena
 * position drawn on the layout stream and the landmark spacing to ring slots, path distances,
 * splat weights, item heights and footprint lookups. Single stages are also driven directly on a
 * hand-built MapGeneration to check flattening, path distance and how many layout draws are taken.
 * The Poisson sampler, the reservation mask and a memory bound for the densest loadable biome are
 * covered too. Random streams come from a master seed split by mixSeed, so the tests rebuild them
 * to predict exact values.
 */
#include "run/map_generation.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "gamedata/random.hpp"
#include "platform/noise.hpp"
#include "run/map_generation_stages.hpp"
#include "run/reservation_mask.hpp"
#include "tests/support/big_files.hpp"
#include "tests/support/densest_biome.hpp"
#include "tests/support/temp_folder.hpp"

namespace ve {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Distinct model ids; the provider and the placement checks tell models apart only by comparing
// these values.
constexpr uint32_t kTree = 0x02000001, kRock = 0x02000002, kBush = 0x02000003;
constexpr uint32_t kTower = 0x02000010, kWall = 0x02000011, kRing = 0x02000020;
constexpr uint32_t kChest = 0x02000030, kShrine = 0x02000031, kLifestone = 0x02000032;

// Three scatter rules (the tree rule holds two models, grass holds none), a landmark count range
// of {3, 4} with 110 m spacing over two templates, all three interactables and a ring model, on
// the default heightmap.
Biome testBiome() {
  Biome b;
  ScatterRule trees;
  trees.category = ScatterCategory::Tree;
  trees.spacing = 6.0f;
  trees.density = 0.5f;
  trees.collide = true;
  trees.models = {{kTree, 2.0f, {0.8f, 1.2f}}, {kBush, 1.0f, {1.0f, 1.0f}}};
  ScatterRule rocks;
  rocks.category = ScatterCategory::Rock;
  rocks.spacing = 9.0f;
  rocks.density = 0.4f;
  rocks.collide = true;
  rocks.models = {{kRock, 1.0f, {1.0f, 2.0f}}};
  ScatterRule grass;  // no models: sampled, never placed
  grass.category = ScatterCategory::Other;
  grass.spacing = 4.0f;
  b.scatter = {trees, rocks, grass};
  b.landmarks.count = {3, 4};
  b.landmarks.minSpacing = 110.0f;
  b.landmarks.templates = {
      {"tower", 12.0f, {{kTower, {0.0f, 0.0f}, 0.0f}, {kWall, {4.0f, 1.0f}, 90.0f}}},
      {"ruin", 10.0f, {{kWall, {-3.0f, 2.0f}, 45.0f}}},
  };
  b.interactables.chest = {kChest, 85.0f};
  b.interactables.shrine = {kShrine, 170.0f, 1.5f};
  b.interactables.lifestone = {kLifestone, 3, 1, 1.0f};
  b.bossArena.ring = kRing;
  return b;
}

// Counts footprint requests per model id and answers rock and tower with fixed footprints, and
// every other id with the default one; the returned function holds this, so the object must
// outlive it.
struct CountingProvider {
  std::map<uint32_t, int> calls;
  FootprintProvider provider() {
    return [this](uint32_t id) {
      ++calls[id];
      if (id == kRock) return ModelFootprint{0.1f, 0.0f, 0.7f, 0.6f, 1.2f, true};
      if (id == kTower) return ModelFootprint{0.0f, 0.5f, 2.0f, 2.0f, 6.0f, true};
      return ModelFootprint{};  // the fallback footprint of a model not found
    };
  }
};

// The run map of one seed, generated once for the tests that only read it.
const MapData& runMap() {
  // Built on the first call and shared by the read-only tests; the provider's counts end with the
  // lambda, after generateMap has returned.
  static const MapData map = [] {
    CountingProvider counting;
    return generateMap({42, kMapKindRun}, testBiome(), counting.provider());
  }();
  return map;
}

// A map record of the given size with flat heights and no paths, for driving single stages.
MapData blankMap(int32_t size, float height) {
  // One vertex per metre plus the far edge, so verts = size + 1; a pathDist of 255 marks a vertex
  // that no path box reached.
  MapData map;
  map.size = size;
  map.verts = size + 1;
  map.heights.assign(static_cast<size_t>(map.verts) * static_cast<size_t>(map.verts), height);
  map.pathDist.assign(map.heights.size(), 255);
  return map;
}

// Answers every id with the default footprint, for stages whose colliders do not matter.
const FootprintProvider kNoFootprints = [](uint32_t) { return ModelFootprint{}; };

template <class T>
bool sameBytes(const std::vector<T>& a, const std::vector<T>& b) {
  // Raw byte comparison, so floats must match bit for bit; the empty check keeps memcmp off the
  // data pointer of an empty vector.
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

TEST(MapGenerationTest, SameRequestSameMap) {
  CountingProvider counting;
  // A second generation with runMap's seed must reproduce every array byte for byte.
  const MapData again = generateMap({42, kMapKindRun}, testBiome(), counting.provider());
  const MapData& map = runMap();
  EXPECT_TRUE(sameBytes(map.heights, again.heights));
  EXPECT_TRUE(sameBytes(map.splat, again.splat));
  EXPECT_TRUE(sameBytes(map.pathDist, again.pathDist));
  EXPECT_TRUE(sameBytes(map.placements, again.placements));
  EXPECT_TRUE(sameBytes(map.colliders, again.colliders));
  EXPECT_TRUE(sameBytes(map.gridItems, again.gridItems));
  ASSERT_EQ(map.landmarks.size(), again.landmarks.size());
  for (size_t i = 0; i < map.landmarks.size(); ++i) EXPECT_EQ(map.landmarks[i].x, again.landmarks[i].x);
  std::vector<std::string> names;
  for (const StageTiming& t : again.timings) {
    names.push_back(t.name);
    EXPECT_GE(t.ms, 0.0);
  }
  // The timings name each of the eight stages once, in this order.
  EXPECT_EQ(names, (std::vector<std::string>{"noise", "layout+paths", "shaping", "splat", "landmarks+items",
                                             "scatter sampling", "scatter placement", "collision grid"}));

  // A neighbouring seed must change the heights.
  const MapData other = generateMap({43, kMapKindRun}, testBiome(), counting.provider());
  EXPECT_FALSE(sameBytes(map.heights, other.heights));
}

TEST(MapGenerationTest, RunMapRecordAndBossArena) {
  const MapData& map = runMap();
  const Biome biome = testBiome();
  EXPECT_EQ(map.kind, kMapKindRun);
  EXPECT_EQ(map.seed, 42u);
  EXPECT_EQ(map.size, 600);
  EXPECT_EQ(map.verts, 601);
  EXPECT_EQ(map.heights.size(), 601u * 601u);
  EXPECT_EQ(map.spawnX, 300.0f);
  EXPECT_EQ(map.spawnZ, 300.0f);
  EXPECT_EQ(map.spawnRadius, biome.heightmap.spawnRadius);
  EXPECT_EQ(map.maxSlope, biome.player.maxSlope);
  EXPECT_EQ(map.playerRadius, biome.player.radius);
  EXPECT_EQ(map.gridCells, 76);

  // The arena comes from the first two draws of the layout stream.
  uint64_t S = 42ull * kGoldenGamma - kStreamOffset;
  // The first call moves S past stream 1, which is the noise stream; the second call yields the
  // layout stream.
  mixSeed(S, 1);
  uint64_t L = mixSeed(S, 2);
  // The first draw gives a bearing anywhere on a full turn around the centre (300, 300).
  const float angle = 2.0f * kPi * nextUnitFloat(L);
  // The second draw gives 0.55 to 0.75 of the half size, so the arena centre lies 165 to 225 m
  // from the spawn.
  const float distance = (0.55f + (0.75f - 0.55f) * nextUnitFloat(L)) * 300.0f;
  EXPECT_EQ(map.arenaX, 300.0f + distance * std::cos(angle));
  EXPECT_EQ(map.arenaZ, 300.0f + distance * std::sin(angle));
  EXPECT_EQ(map.arenaRadius, biome.heightmap.arenaRadius);
}

TEST(MapGenerationTest, LandmarksKeepTheirSpacingAndCarryTheirParts) {
  const MapData& map = runMap();
  const Biome biome = testBiome();
  ASSERT_GE(map.landmarks.size(), 1u);
  EXPECT_LE(map.landmarks.size(), 4u);
  for (size_t i = 0; i < map.landmarks.size(); ++i) {
    const Landmark& l = map.landmarks[i];
    // Landmarks keep edgeWidth plus their radius plus 6 m from the border, 30 m clear beyond the
    // spawn and arena discs, and 110 m from each earlier landmark.
    const float margin = biome.heightmap.edgeWidth + l.radius + 6.0f;
    EXPECT_GE(l.x, margin);
    EXPECT_LE(l.x, 600.0f - margin);
    EXPECT_GE(std::hypot(l.x - map.spawnX, l.z - map.spawnZ), l.radius + map.spawnRadius + 30.0f);
    EXPECT_GE(std::hypot(l.x - map.arenaX, l.z - map.arenaZ), l.radius + map.arenaRadius + 30.0f);
    for (size_t j = 0; j < i; ++j) {
      EXPECT_GE(std::hypot(l.x - map.landmarks[j].x, l.z - map.landmarks[j].z), 110.0f);
    }
  }
  // Parts come first among the placements, in landmark and part order, 0.15 m sunk.
  size_t next = 0;
  for (const Landmark& l : map.landmarks) {
    // Only two templates exist, so the name picks one of them.
    const LandmarkTemplate& t = l.name == "tower" ? biome.landmarks.templates[0] : biome.landmarks.templates[1];
    float a = 0.0f;
    for (size_t k = 0; k < t.parts.size(); ++k) {
      const Placement& p = map.placements[next++];
      EXPECT_EQ(p.model, t.parts[k].id);
      EXPECT_EQ(p.category, PlacementCategory::LandmarkPart);
      // The landmark's rotation a is recovered from its first part, whose yaw is the template yaw
      // in degrees, turned to radians, plus a.
      if (k == 0) a = p.yaw - t.parts[0].yaw * 0.017453294f;
      const auto& at = t.parts[k].at;
      // Each part offset is rotated by a about the landmark centre: (x cos a - z sin a, x sin a +
      // z cos a).
      EXPECT_NEAR(p.x, l.x + at[0] * std::cos(a) - at[1] * std::sin(a), 1e-3f);
      EXPECT_NEAR(p.z, l.z + at[0] * std::sin(a) + at[1] * std::cos(a), 1e-3f);
      EXPECT_NEAR(p.yaw, t.parts[k].yaw * 0.017453294f + a, 1e-5f);
      EXPECT_FLOAT_EQ(p.y, map.heightAt(p.x, p.z) - 0.15f);
      // Every part is linked to a solid box collider.
      ASSERT_GE(p.collider, 0);
      EXPECT_EQ(map.colliders[static_cast<size_t>(p.collider)].solid, 1);
      EXPECT_EQ(map.colliders[static_cast<size_t>(p.collider)].box, 1);
    }
  }
  // The arena ring follows directly after the last landmark part.
  EXPECT_EQ(map.placements[next].category, PlacementCategory::ArenaRing);
}

TEST(MapGenerationTest, ArenaRingLeavesItsGapTowardTheSpawn) {
  const MapData& map = runMap();
  std::vector<const Placement*> ring;
  for (const Placement& p : map.placements) {
    if (p.category == PlacementCategory::ArenaRing) ring.push_back(&p);
  }
  // Eight slots a quarter of pi apart, with one left out.
  ASSERT_EQ(ring.size(), 7u);
  const float b = std::atan2(map.spawnZ - map.arenaZ, map.spawnX - map.arenaX);
  for (size_t k = 0; k < 7; ++k) {
    // Slot k sits at b + pi/8 + k pi/4. The missing eighth slot, at b + 15pi/8 = b - pi/8, opens
    // the arc from b - 3pi/8 to b + pi/8, which holds the bearing b to the spawn.
    const float t = static_cast<float>(k) * kPi / 4.0f + kPi / 8.0f + b;
    // Pieces stand 2 m outside the arena radius, each yawed along the tangent of the circle.
    EXPECT_FLOAT_EQ(ring[k]->x, map.arenaX + (map.arenaRadius + 2.0f) * std::cos(t));
    EXPECT_FLOAT_EQ(ring[k]->z, map.arenaZ + (map.arenaRadius + 2.0f) * std::sin(t));
    EXPECT_FLOAT_EQ(ring[k]->yaw, t - kPi / 2.0f);
    EXPECT_EQ(ring[k]->y, map.heightAt(ring[k]->x, ring[k]->z));
    EXPECT_EQ(ring[k]->model, kRing);
    // No piece sits in the open slot at b - pi/8.
    const float open = b - kPi / 8.0f;
    EXPECT_GT(std::hypot(ring[k]->x - (map.arenaX + (map.arenaRadius + 2.0f) * std::cos(open)),
                         ring[k]->z - (map.arenaZ + (map.arenaRadius + 2.0f) * std::sin(open))),
              1.0f);
  }
}

TEST(MapGenerationTest, PathsRunFromTheSpawn) {
  const MapData& map = runMap();
  auto dist = [&](float x, float z) {
    // Reads the nearest vertex, with 601 vertices in a row.
    return map.pathDist[static_cast<size_t>(std::lround(z)) * 601u + static_cast<size_t>(std::lround(x))];
  };
  // pathDist counts quarter metres (20 m reads 80 further down), so 3 means within 0.75 m of a
  // path.
  EXPECT_EQ(dist(300.0f, 300.0f), 0);
  EXPECT_LE(dist(map.arenaX, map.arenaZ), 3);
  for (const Landmark& l : map.landmarks) EXPECT_LE(dist(l.x, l.z), 3);
  // A wide map has vertices no segment's box reached.
  EXPECT_TRUE(std::count(map.pathDist.begin(), map.pathDist.end(), uint8_t{255}) > 0);
}

TEST(MapGenerationTest, SplatBytesAddUp) {
  const MapData& map = runMap();
  bool anyRock = false;
  for (uint32_t s : map.splat) {
    // Four weights packed one per byte, low byte first; the top byte is 255 minus the other three,
    // clamped at 0.
    const int32_t b0 = s & 0xFF, b1 = (s >> 8) & 0xFF, b2 = (s >> 16) & 0xFF, b3 = s >> 24;
    ASSERT_LE(b0 + b1 + b2, 256);  // rounding of three bytes may pass 255 by one
    ASSERT_EQ(b3, std::max(0, 255 - b0 - b1 - b2));
    if (b3 == 255) {
      anyRock = true;
      ASSERT_EQ(b0 + b1 + b2, 0);
    }
  }
  EXPECT_TRUE(anyRock);  // the raised edge is rock
  // The spawn disc is painted as path.
  EXPECT_EQ((map.splat[300u * 601u + 300u] >> 16) & 0xFF, 255u);
}

TEST(MapGenerationTest, ItemsSitOnTheGroundAndScatterBelowIt) {
  const MapData& map = runMap();
  std::map<PlacementCategory, int> counts;
  for (const Placement& p : map.placements) {
    ++counts[p.category];
    const float ground = map.heightAt(p.x, p.z);
    switch (p.category) {
      case PlacementCategory::Chest:
      case PlacementCategory::Shrine:
      case PlacementCategory::Lifestone:
      case PlacementCategory::ArenaRing:
        EXPECT_EQ(p.y, ground);
        break;
      case PlacementCategory::LandmarkPart:
        EXPECT_FLOAT_EQ(p.y, ground - 0.15f);
        break;
      default:
        EXPECT_FLOAT_EQ(p.y, ground - 0.1f);
    }
    if (p.category == PlacementCategory::Chest || p.category == PlacementCategory::Shrine) {
      // Chests and shrines keep edgeWidth + 3 m from the low-x border and stand where the squared
      // gradient is at most 0.16, that is, a slope of at most 0.4.
      EXPECT_GE(p.x, testBiome().heightmap.edgeWidth + 3.0f);
      float gx, gz;
      map.gradient(p.x, p.z, gx, gz);
      EXPECT_LE(gx * gx + gz * gz, 0.16f);
    }
  }
  EXPECT_GT(counts[PlacementCategory::Chest], 5);
  EXPECT_GT(counts[PlacementCategory::Tree], 50);
  EXPECT_GT(counts[PlacementCategory::Rock], 10);
  EXPECT_EQ(counts[PlacementCategory::Bush], 0);  // the bush model belongs to the tree rule
  EXPECT_EQ(counts[PlacementCategory::OtherScatter], 0);
  for (const Placement& p : map.placements) {
    // Lifestones get a round, non-solid collider; rock colliders are solid and tree colliders are
    // not.
    if (p.category == PlacementCategory::Lifestone) {
      const Collider& c = map.colliders[static_cast<size_t>(p.collider)];
      EXPECT_EQ(c.solid, 0);
      EXPECT_EQ(c.box, 0);
      EXPECT_FLOAT_EQ(c.halfX, 0.4f * 0.6f);
    }
    if (p.category == PlacementCategory::Rock) {
      EXPECT_EQ(map.colliders[static_cast<size_t>(p.collider)].solid, 1);
    }
    if (p.category == PlacementCategory::Tree) {
      EXPECT_EQ(map.colliders[static_cast<size_t>(p.collider)].solid, 0);
    }
  }
}

// Footprints are looked up once for each landmark part placed, and once per model of every other
// kind, however often that model is placed.
TEST(MapGenerationTest, ProviderIsAskedOncePerUse) {
  CountingProvider counting;
  const MapData map = generateMap({42, kMapKindRun}, testBiome(), counting.provider());
  int towerParts = 0, wallParts = 0;
  for (const Landmark& l : map.landmarks) {
    if (l.name == "tower") ++towerParts, ++wallParts;
    if (l.name == "ruin") ++wallParts;
  }
  // The tower template holds one tower part and one wall part; the ruin holds one wall part.
  EXPECT_EQ(counting.calls[kTower], towerParts);
  EXPECT_EQ(counting.calls[kWall], wallParts);
  EXPECT_EQ(counting.calls[kRing], 1);
  EXPECT_EQ(counting.calls[kChest], 1);
  EXPECT_EQ(counting.calls[kShrine], 1);
  EXPECT_EQ(counting.calls[kLifestone], 1);
  EXPECT_EQ(counting.calls[kTree], 1);
  EXPECT_EQ(counting.calls[kBush], 1);
  EXPECT_EQ(counting.calls[kRock], 1);
  EXPECT_EQ(counting.calls.size(), 9u);  // the grass rule asks for nothing
}

TEST(MapGenerationTest, PitArenaLayout) {
  Biome biome = testBiome();
  biome.heightmap.flattenBlend = 1.0f;
  CountingProvider counting;
  const MapData map = generateMap({7, kMapKindPitArena}, biome, counting.provider());
  // A pit arena is 60 m with the spawn at its centre, and it has no boss arena, landmarks, paths
  // or ring.
  EXPECT_EQ(map.size, 60);
  EXPECT_EQ(map.verts, 61);
  EXPECT_EQ(map.spawnX, 30.0f);
  EXPECT_EQ(map.spawnRadius, 7.0f);
  EXPECT_EQ(map.arenaX, 0.0f);
  EXPECT_EQ(map.arenaZ, 0.0f);
  EXPECT_EQ(map.arenaRadius, 0.0f);
  EXPECT_TRUE(map.landmarks.empty());
  EXPECT_EQ(map.gridCells, 9);
  // No paths on an arena.
  EXPECT_EQ(std::count(map.pathDist.begin(), map.pathDist.end(), uint8_t{255}), 61 * 61);
  EXPECT_EQ(counting.calls.count(kRing), 0u);

  // Heights: the noise sum scaled by 0.15, plus the 9 m edge raised by 12 m.
  uint64_t S = 7ull * kGoldenGamma - kStreamOffset;
  // Stream 1 seeds the noise: the test draws the five 31-bit seeds and rebuilds the four layers
  // from the first four.
  uint64_t N = mixSeed(S, 1);
  int32_t seeds[5];
  for (int32_t& s : seeds) s = static_cast<int32_t>(splitMix64(N) & 0x7FFFFFFFu);
  const Biome::Heightmap& hm = biome.heightmap;
  auto fbm = noiseGrid(fractalFbm(newSimplex(hm.baseScale), 4), 61, seeds[0]);
  auto ridged = noiseGrid(fractalRidged(newSimplex(hm.ridgeScale), 3), 61, seeds[1]);
  auto mask = noiseGrid(newSimplex(hm.ridgeMaskScale), 61, seeds[2]);
  auto detail = noiseGrid(newSimplex(hm.detailScale), 61, seeds[3]);
  auto raw = [&](size_t k) {
    // The mask maps (mask + 0.1) / 0.7, clamped to [0, 1], through smoothstep, and the result
    // gates the ridged layer.
    const float m = std::clamp((mask[k] + 0.1f) * 1.4285713f, 0.0f, 1.0f);
    const float s = m * m * (3.0f - 2.0f * m);
    return (hm.baseAmplitude * fbm[k] + hm.ridgeAmplitude * (0.5f + 0.5f * ridged[k]) * s + hm.detailAmplitude * detail[k]) *
           0.15f;
  };
  const size_t inner = 45u * 61u + 15u;  // 21 m from the spawn, 15 m from the border
  // Vertex (15, 45) lies outside the 7 m spawn disc and the 9 m edge, so it keeps the raw noise
  // sum.
  EXPECT_FLOAT_EQ(map.heights[inner], raw(inner));
  const size_t border = 45u * 61u + 3u;  // 3 m from the border
  // At 3 m in, r = 1 - 3 / 9 = 2/3, and smoothstep gives s = 20/27, about 0.74 of the 12 m raise,
  // which the detail noise varies.
  const float r = 1.0f - 3.0f / 9.0f;
  const float s = r * r * (3.0f - 2.0f * r);
  EXPECT_FLOAT_EQ(map.heights[border], raw(border) + s * 12.0f * (0.85f + 0.3f * detail[border]) + 2.0f * detail[border] * r);

  // Items: chest cells every 22 m, none within 12 m of the border; at most one shrine.
  int shrines = 0;
  for (const Placement& p : map.placements) {
    if (p.category == PlacementCategory::Chest || p.category == PlacementCategory::Shrine) {
      EXPECT_GE(p.x, 12.0f);
      EXPECT_LE(p.x, 48.0f);
      EXPECT_GE(p.z, 12.0f);
      EXPECT_LE(p.z, 48.0f);
    }
    shrines += p.category == PlacementCategory::Shrine;
  }
  EXPECT_LE(shrines, 1);
}

TEST(MapGenerationTest, NoChestsDrawNothingFromTheItemStream) {
  // Without chests the shrines see the item stream as it starts; a chest grid of no
  // spacing draws nothing either, so both maps get the same shrines.
  Biome noChests = testBiome();
  // An id of 0 removes chests; a spacing of 0 keeps the id but leaves the chest grid empty.
  noChests.interactables.chest.id = 0;
  Biome zeroSpacing = testBiome();
  zeroSpacing.interactables.chest.spacing = 0.0f;
  CountingProvider counting;
  const MapData a = generateMap({5, kMapKindRun}, noChests, counting.provider());
  const MapData b = generateMap({5, kMapKindRun}, zeroSpacing, counting.provider());
  const MapData withChests = generateMap({5, kMapKindRun}, testBiome(), counting.provider());
  auto shrines = [](const MapData& m) {
    std::vector<std::pair<float, float>> out;
    for (const Placement& p : m.placements) {
      if (p.category == PlacementCategory::Shrine) out.emplace_back(p.x, p.z);
      EXPECT_NE(p.category, PlacementCategory::Chest);
    }
    return out;
  };
  const auto shrinesA = shrines(a);
  EXPECT_FALSE(shrinesA.empty());
  EXPECT_EQ(shrinesA, shrines(b));
  std::vector<std::pair<float, float>> shrinesWithChests;
  for (const Placement& p : withChests.placements) {
    if (p.category == PlacementCategory::Shrine) shrinesWithChests.emplace_back(p.x, p.z);
  }
  // With chests the item stream has advanced before the shrines draw, so their positions differ.
  EXPECT_NE(shrinesA, shrinesWithChests);
}

TEST(MapGenerationTest, LifestonesGiveUpWithoutRoom) {
  Biome biome = testBiome();
  biome.interactables.lifestone.pitCount = 3;
  FootprintProvider huge = [](uint32_t id) {
    // Half extents of 80 m on a 60 m pit leave no spot for a lifestone.
    if (id == kLifestone) return ModelFootprint{0.0f, 0.0f, 80.0f, 80.0f, 1.0f, true};
    return ModelFootprint{};
  };
  const MapData map = generateMap({9, kMapKindPitArena}, biome, huge);
  EXPECT_EQ(std::count_if(map.placements.begin(), map.placements.end(),
                          [](const Placement& p) { return p.category == PlacementCategory::Lifestone; }),
            0);
  EXPECT_EQ(map.timings.size(), 8u);  // the map still completes
}

TEST(MapGenerationTest, LandmarkCountZeroStillShufflesTheTemplates) {
  Biome biome = testBiome();
  biome.landmarks.count = {0, 0};
  // A third template, so the shuffle takes T - 1 = 2 draws.
  biome.landmarks.templates.push_back({"arch", 8.0f, {}});
  MapData map = blankMap(600, 0.0f);
  MapGeneration g{biome, kNoFootprints, map, mapLayoutFor(kMapKindRun, biome), 1234, 0, {&map, 0}, {}, {}, {}, {}, {}};
  uint64_t S = 1234;
  mixSeed(S, 1);
  const uint64_t L0 = mixSeed(S, 2);
  // The master is moved past stream 1 just as S is, so the stage's layout stream starts at L0.
  g.master = 1234;
  mixSeed(g.master, 1);
  // Each draw moves the stream on by kGoldenGamma, so the seven draws leave it at L0 + 7
  // kGoldenGamma.
  generateLayoutAndPaths(g);
  EXPECT_TRUE(map.landmarks.empty());
  // Two arena draws, no count draw, T - 1 = 2 shuffle draws, three for the arena path.
  EXPECT_EQ(g.layoutStream, L0 + (2 + 2 + 3) * kGoldenGamma);
}

TEST(MapGenerationTest, FlattenWithoutBlendIsAHardEdge) {
  Biome biome = testBiome();
  biome.heightmap.flattenBlend = 0.0f;
  MapData map = blankMap(20, 5.0f);
  MapLayout layout = mapLayoutFor(kMapKindRun, biome);
  // With no raised edge, only the disc changes heights.
  layout.edgeWidth = 0.0f;
  MapGeneration g{biome, kNoFootprints, map, layout, 1, 0, {&map, 0}, std::vector<float>(21u * 21u, 0.0f), {}, {}, {}, {}};
  // A disc at (10, 10) with radius 3, levelled to 1 m.
  g.discs.push_back({10.0f, 10.0f, 3.0f, 1.0f, 0.5f});
  // With flattenBlend 0, vertices within 3 m take the disc height and all others keep 5 m, with no
  // ramp between them.
  shapeTerrain(g);
  for (int32_t j = 0; j <= 20; ++j) {
    for (int32_t i = 0; i <= 20; ++i) {
      const float d = std::hypot(static_cast<float>(i) - 10.0f, static_cast<float>(j) - 10.0f);
      ASSERT_EQ(map.heights[static_cast<size_t>(j * 21 + i)], d <= 3.0f ? 1.0f : 5.0f) << i << ", " << j;
    }
  }
}

TEST(MapGenerationTest, PathDistanceFarFromEveryPath) {
  Biome biome = testBiome();
  biome.terrain.pathWidth = 30.0f;  // boxes widened by 90 m
  MapData map = blankMap(300, 0.0f);
  MapGeneration g{biome, kNoFootprints, map, mapLayoutFor(kMapKindRun, biome), 1, 77, {&map, 0}, {}, {}, {}, {}, {}};
  carvePath(g, 100.0f, 150.0f, 100.0f, 151.0f);  // a 1 m path: its wobble is tiny
  EXPECT_EQ(map.pathDist[150u * 301u + 100u], 0);
  EXPECT_NEAR(map.pathDist[150u * 301u + 120u], 80, 1);  // 20 m, give or take the 8 cm wobble
  // 254 × 0.25 = 63.5 m is the largest distance stored; 255 is kept for vertices outside every
  // box.
  EXPECT_EQ(map.pathDist[150u * 301u + 170u], 254);  // 70 m: inside a box, beyond 63.5 m
  EXPECT_EQ(map.pathDist[150u * 301u + 200u], 255);  // outside every box
}

TEST(MapGenerationTest, PoissonPointsKeepTheirSpacing) {
  uint64_t stream = 99;
  // Spacing 3 on a 60 m square; the stream advances as points are drawn.
  const std::vector<P2> points = samplePoissonDisc(60, 3.0f, stream);
  ASSERT_GT(points.size(), 200u);
  for (size_t i = 0; i < points.size(); ++i) {
    ASSERT_GE(points[i].x, 0.0f);
    ASSERT_LT(points[i].x, 60.0f);
    ASSERT_GE(points[i].z, 0.0f);
    ASSERT_LT(points[i].z, 60.0f);
    for (size_t j = 0; j < i; ++j) {
      // A slack of 0.01 % allows for float rounding in the minimum spacing.
      ASSERT_GE(std::hypot(points[i].x - points[j].x, points[i].z - points[j].z), 3.0f * 0.9999f);
    }
  }
  uint64_t again = 99;
  const std::vector<P2> second = samplePoissonDisc(60, 3.0f, again);
  // The same seed leaves the same final stream state and gives the same points.
  EXPECT_EQ(stream, again);
  EXPECT_EQ(second.size(), points.size());
  // The first point draws z, then x.
  uint64_t first = 99;
  const float z = nextUnitFloat(first) * 60.0f;
  EXPECT_EQ(points[0].x, nextUnitFloat(first) * 60.0f);
  EXPECT_EQ(points[0].z, z);
  uint64_t none = 1;
  // A spacing of zero yields no points.
  EXPECT_TRUE(samplePoissonDisc(60, 0.0f, none).empty());
  // A spacing wider than the map keeps one cell: the first point alone.
  for (const float wide : {1e30f, INFINITY}) {
    uint64_t one = 1;
    EXPECT_EQ(samplePoissonDisc(60, wide, one).size(), 1u) << wide;
  }
}

TEST(MapGenerationTest, ReservationMask) {
  // A 10 × 10 mask of 1 m cells.
  ReservationMask mask(10);
  mask.stampDisc(5.0f, 5.0f, 1.0f);
  // Cells whose centre is within 1 m: (4..5, 4..5) only.
  EXPECT_EQ(std::count(mask.cells.begin(), mask.cells.end(), uint8_t{1}), 4);
  // The square of half side r reaches down to 7 - 1.5 = 5.5, which falls in column 5; the next
  // query spans 6.1 to 8.9.
  EXPECT_TRUE(mask.blocked(7.0f, 5.0f, 1.5f));   // square reaches column 5
  EXPECT_FALSE(mask.blocked(7.5f, 5.0f, 1.4f));  // columns 6 .. 8
  // A square wholly off the mask is not blocked.
  EXPECT_FALSE(mask.blocked(-50.0f, -50.0f, 2.0f));
  mask.stampDisc(-20.0f, 3.0f, 5.0f);  // off the mask: nothing
  EXPECT_EQ(std::count(mask.cells.begin(), mask.cells.end(), uint8_t{1}), 4);
}

}  // namespace
}  // namespace ve

namespace ve {
namespace {

// The densest biome file the loader accepts (every table at its bound of entries, every value at
// the end of its range that adds work) generates a run map within bounded memory, and makes no
// more than it makes now: 2.9 million scatter props (about 182 000 a layer), 64 landmarks of 32
// parts, 64 lifestones. A bound raised on scatter layers, landmark parts or placed counts shows in
// these counts; the memory bound is generous, for any machine (twice the layers stay under it),
// and the models the tables name cost at the start, not here. Hundreds of scatter layers at 1 m
// once took gigabytes.
TEST(MapGenerationTest, TheDensestBiomeTheLoaderAcceptsGeneratesInBoundedMemory) {
  // Writes the densest biome JSON to a temporary folder and loads it through the normal loader,
  // which must accept it with every scatter table at its bound.
  test::TempFolder temp;
  Biome biome;
  std::string error;
  ASSERT_TRUE(loadBiome(temp.write("grassland.json", test::densestBiomeJson().dump()), biome, &error))
      << error;
  ASSERT_EQ(biome.scatter.size(), kMaxScatterLayers);
  // Counted in the measuring child, handed back through a file.
  const std::filesystem::path made = temp.path() / "made.txt";
  // The lambda runs in a child whose peak memory growth is measured, so its counts come back
  // through the file and not through local variables.
  const size_t growth = test::peakGrowthBytes([&] {
    const MapData map = generateMap({1, kMapKindRun}, biome, kNoFootprints);
    size_t scatter = 0, parts = 0, lifestones = 0;
    for (const Placement& p : map.placements) {
      // Categories up to OtherScatter are the scatter kinds.
      scatter += p.category <= PlacementCategory::OtherScatter;
      parts += p.category == PlacementCategory::LandmarkPart;
      lifestones += p.category == PlacementCategory::Lifestone;
    }
    std::ofstream(made) << scatter << ' ' << parts << ' ' << lifestones;
  });
  // 768 << 20 bytes is 768 MiB.
  EXPECT_LT(growth, size_t{768} << 20);
  size_t scatter = 0, parts = 0, lifestones = 0;
  ASSERT_TRUE(std::ifstream(made) >> scatter >> parts >> lifestones);
  EXPECT_GT(scatter, 2'000'000u);
  EXPECT_LE(scatter, 3'000'000u);
  EXPECT_LE(parts, 64u * 32u);
  EXPECT_LE(lifestones, 64u);
}

}  // namespace
}  // namespace ve
