// Map generation stages 5 to 8: landmark parts, the boss-arena ring, chests, shrines and
// lifestones; scatter sampling and placement; the collider grid.
#include <algorithm>
#include <cmath>
#include <future>
#include <numbers>

#include "gamedata/random.hpp"
#include "run/map_generation_stages.hpp"
#include "run/angle.hpp"
#include "run/reservation_mask.hpp"

namespace ve {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Squared length of the 1 m height differences, so the 0.16 and 0.09 limits mean a rise of 0.4 m
// and 0.3 m per metre.
float gradientLength2(const MapData& map, float x, float z) {
  float gx, gz;
  map.gradient(x, z, gx, gz);
  return gx * gx + gz * gz;
}

// pathDist of the vertex nearest (x, z), clamped to the grid, in metres.
float pathMetres(const MapData& map, float x, float z) {
  // Rounds each coordinate to the nearest vertex with trunc(v + 0.5) and clamps it to [0, verts -
  // 1]. A stored 40 reads 10 m; the 255 of a vertex with no path near reads 63.75 m and passes any
  // smaller need.
  const float top = static_cast<float>(map.verts - 1);
  auto vertex = [top](float v) {
    const float t = std::trunc(v + 0.5f);
    return static_cast<size_t>(t > 0.0f ? (t < top ? t : top) : 0.0f);
  };
  return static_cast<float>(map.pathDist[vertex(z) * static_cast<size_t>(map.verts) + vertex(x)]) * 0.25f;
}

// Chests and shrines share one mask and the items stream, so the shrine pass continues that stream
// where the chest pass stopped and avoids every chest disc.
struct ItemPlacer {
  MapGeneration& g;
  ReservationMask& mask;
  uint64_t& stream;

  // Chests and shrines: one candidate cell per spacing, jittered, up to 8 attempts each.
  void placeOnJitteredGrid(uint32_t id, float spacing, float scale, PlacementCategory category) {
    // Id 0 places nothing. A spacing that is not positive, NaN included, would never advance the
    // cell loops.
    if (id == 0 || !(spacing > 0.0f)) return;
    MapData& map = g.map;
    const ModelFootprint f = sanitizedFootprint(g.footprints(id));
    // e is the scaled larger half-extent. A candidate must be clear of q = e + 1.5 but then
    // reserves r = e + 2.5, leaving a gap for later items; half-extents 1 and 0.5 at scale 1 give
    // q 2.5 and r 3.5.
    const float e = scale * std::max(f.halfX, f.halfZ);
    const float q = e + 1.5f;
    const float r = e + 2.5f;
    const float margin = g.layout.edgeWidth + 3.0f;
    const float size = static_cast<float>(map.size);
    for (float zc = spacing / 2.0f; zc < size; zc += spacing) {
      for (float xc = spacing / 2.0f; xc < size; xc += spacing) {
        for (int attempt = 0; attempt < 8; ++attempt) {
          // 0.6u - 0.3 moves the point up to 0.3 spacing either way; with spacing 40 it stays
          // within 12 m of the cell centre on each axis. Rejected attempts still use their two
          // draws.
          const float x = xc + spacing * (0.6f * nextUnitFloat(stream) - 0.3f);
          const float z = zc + spacing * (0.6f * nextUnitFloat(stream) - 0.3f);
          if (x < margin || x > size - margin || z < margin || z > size - margin) continue;
          // Ground steeper than 0.4 m per metre, or any ground already reserved, is skipped.
          if (gradientLength2(map, x, z) > 0.16f || mask.blocked(x, z, q)) continue;
          const float yaw = kFullTurn * nextUnitFloat(stream);
          map.addPlacement(id, x, z, yaw, scale, category);
          map.addCollider(map.placements.size() - 1, f, true, true, 1.0f);
          mask.stampDisc(x, z, r);
          // At most one item per cell; a cell with eight failed attempts stays empty.
          break;
        }
      }
    }
  }
};

void placeLandmarkParts(MapGeneration& g) {
  MapData& map = g.map;
  for (size_t l = 0; l < map.landmarks.size(); ++l) {
    const Landmark& landmark = map.landmarks[l];
    // Landmarks, their yaws and their templates were pushed together in stage 2, so index l
    // matches in all three vectors.
    const float a = g.landmarkYaws[l];
    const float c = std::cos(a);
    const float s = std::sin(a);
    for (const LandmarkPart& part : g.biome.landmarks.templates[g.landmarkTemplates[l]].parts) {
      const ModelFootprint f = g.footprints(part.id);
      // Rotates the template offset by the landmark yaw a before adding it to the landmark centre.
      const float x = landmark.x + part.at[0] * c - part.at[1] * s;
      const float z = landmark.z + part.at[0] * s + part.at[1] * c;
      // Part yaws are converted from degrees to radians, then turned with the landmark. Parts skip
      // the reservation mask and sit 0.15 m lower.
      Placement& p = map.addPlacement(part.id, x, z, part.yaw * 0.017453294f + a, 1.0f, PlacementCategory::LandmarkPart);
      p.y -= 0.15f;
      map.addCollider(map.placements.size() - 1, f, true, true, 1.0f);
    }
  }
}

void placeArenaRing(MapGeneration& g) {
  MapData& map = g.map;
  const uint32_t ring = g.biome.bossArena.ring;
  if (!g.layout.hasArena || ring == 0) return;
  const ModelFootprint f = g.footprints(ring);
  // The open eighth position faces the spawn and the arena path.
  const float b = std::atan2(map.spawnZ - map.arenaZ, map.spawnX - map.arenaX);
  for (int k = 0; k < 7; ++k) {
    // Slots sit at b + 22.5° + k·45° for k from 0 to 6. The 90° gap between the pieces at b +
    // 292.5° and b + 22.5° contains direction b. Each yaw is the slot angle less a quarter turn,
    // so every piece has the same orientation relative to the centre.
    const float t = static_cast<float>(k) * kPi / 4.0f + kPi / 8.0f + b;
    const float x = map.arenaX + (map.arenaRadius + 2.0f) * std::cos(t);
    const float z = map.arenaZ + (map.arenaRadius + 2.0f) * std::sin(t);
    map.addPlacement(ring, x, z, t - kPi / 2.0f, 1.0f, PlacementCategory::ArenaRing);
    map.addCollider(map.placements.size() - 1, f, true, true, 1.0f);
  }
}

void placeLifestones(MapGeneration& g, ReservationMask& mask) {
  MapData& map = g.map;
  const auto& config = g.biome.interactables.lifestone;
  const int32_t count = g.layout.lifestoneCount;
  if (config.id == 0 || count <= 0) return;
  // Lifestones draw from their own stream, so they take nothing from the chest and shrine stream;
  // they still avoid those items through the mask.
  uint64_t F = mixSeed(g.master, 4);
  const ModelFootprint f = sanitizedFootprint(g.footprints(config.id));
  const float m = config.scale;
  const float q = m * std::max(f.halfX, f.halfZ) + 3.5f;
  const float r = q + 1.0f;
  const float margin = g.layout.edgeWidth + 6.0f;
  const float span = static_cast<float>(map.size) - 2.0f * margin;
  // Starts near the side of an equal share of the usable square. Size 600 with margin 26 gives
  // span 548; four stones give 274 · 0.85 ≈ 233 m. Each round of 600 failed tries cuts it by 10%,
  // down to about 1.6% after 40 rounds.
  float spacing = std::sqrt(span * span / static_cast<float>(count)) * 0.85f;
  const float pathNeed = g.biome.terrain.pathWidth + 2.0f;
  std::vector<P2> placed;
  for (int round = 0; round < 40 && static_cast<int32_t>(placed.size()) < count; ++round) {
    for (int attempt = 0; attempt < 600 && static_cast<int32_t>(placed.size()) < count; ++attempt) {
      const float x = margin + nextUnitFloat(F) * span;
      const float z = margin + nextUnitFloat(F) * span;
      auto farFrom = [&](float cx, float cz, float d) { return (x - cx) * (x - cx) + (z - cz) * (z - cz) >= d * d; };
      bool ok = std::all_of(placed.begin(), placed.end(), [&](P2 p) { return farFrom(p.x, p.z, spacing); });
      ok = ok && farFrom(map.spawnX, map.spawnZ, map.spawnRadius + 10.0f);
      ok = ok && (!g.layout.hasArena || farFrom(map.arenaX, map.arenaZ, map.arenaRadius + 10.0f));
      // Keeps pathWidth + 2 metres from any carved path; vertices with no path near always pass.
      ok = ok && pathMetres(map, x, z) >= pathNeed;
      ok = ok && gradientLength2(map, x, z) <= 0.09f;
      ok = ok && !mask.blocked(x, z, q);
      // The centre must be gentler than 0.3 per metre, and all eight points on a 3 m circle
      // gentler than 0.4.
      for (int l = 0; ok && l < 8; ++l) {
        const float angle = static_cast<float>(l) * kPi / 4.0f;
        ok = gradientLength2(map, x + 3.0f * std::cos(angle), z + 3.0f * std::sin(angle)) < 0.16f;
      }
      if (!ok) continue;
      const float yaw = kFullTurn * nextUnitFloat(F);
      map.addPlacement(config.id, x, z, yaw, m, PlacementCategory::Lifestone);
      // A round collider that cannot be stood on, at 0.6 of the extent. The mask gets a disc 1 m
      // wider than the clearance test.
      map.addCollider(map.placements.size() - 1, f, false, false, 0.6f);
      mask.stampDisc(x, z, r);
      placed.push_back({x, z});
    }
    spacing *= 0.9f;
  }
}

void placeScatter(MapGeneration& g, ReservationMask& mask, const ScatterRule& rule, const std::vector<P2>& points,
                  uint64_t& stream) {
  if (rule.models.empty()) return;
  MapData& map = g.map;
  std::vector<ModelFootprint> footprints;
  float weightSum = 0.0f;
  for (const ScatterModel& model : rule.models) {
    // Footprints are sanitized once per model and indexed like rule.models.
    footprints.push_back(sanitizedFootprint(g.footprints(model.id)));
    weightSum += model.weight;
  }
  const float margin = 0.6f * g.layout.edgeWidth;
  const float size = static_cast<float>(map.size);
  const bool tree = rule.category == ScatterCategory::Tree;
  const bool rock = rule.category == ScatterCategory::Rock;
  const float pathNeed = 1.5f + g.biome.terrain.pathWidth;
  for (const P2& pt : points) {
    const float x = pt.x;
    const float z = pt.z;
    if (x < margin || x > size - margin || z < margin || z > size - margin) continue;
    // After the margin test the point lies inside [margin, size - margin], so with a non-negative
    // margin the rounded vertex stays on the grid.
    const size_t v = static_cast<size_t>(std::trunc(z + 0.5f)) * static_cast<size_t>(map.verts) +
                     static_cast<size_t>(std::trunc(x + 0.5f));
    float k = 1.0f;
    if (tree) {
      // 0.25 on bare ground, 1.75 in the lushest places.
      const float l = std::clamp((g.lush[v] + 0.35f) * 1.2500001f, 0.0f, 1.0f);
      k = 0.25f + 1.5f * l * l * (3.0f - 2.0f * l);
    }
    // The keep draw is taken for every point inside the margin, before the other tests. A NaN
    // product fails the test and drops the point.
    const float keep = nextUnitFloat(stream);
    if (!(keep <= g.layout.scatterFactor * rule.density * k)) continue;
    if (static_cast<float>(map.pathDist[v]) * 0.25f < pathNeed) continue;
    if (std::sqrt(gradientLength2(map, x, z)) > rule.maxSlope) continue;

    // Walks the weights until W reaches 0. With weights 3 and 1 and W = 3.5: 0.5 after the first,
    // -0.5 after the second, so model 1 is picked. The last model is the fallback when float
    // rounding leaves W slightly positive.
    float W = nextUnitFloat(stream) * weightSum;
    size_t pick = rule.models.size() - 1;
    for (size_t m = 0; m < rule.models.size(); ++m) {
      W -= rule.models[m].weight;
      if (W <= 0.0f) {
        pick = m;
        break;
      }
    }
    const ScatterModel& model = rule.models[pick];
    const float scale = model.scale[0] + (model.scale[1] - model.scale[0]) * nextUnitFloat(stream);
    const float yaw = kFullTurn * nextUnitFloat(stream);
    const ModelFootprint& f = footprints[pick];
    // A colliding model reserves at least 0.6 m. A non-colliding one only checks 0.5 m and stamps
    // nothing, so such models may overlap each other but never reserved ground.
    const float q = rule.collide ? std::max(0.6f, scale * std::max(f.halfX, f.halfZ)) : 0.5f;
    if (mask.blocked(x, z, q)) continue;
    Placement& p = map.addPlacement(model.id, x, z, yaw, scale, static_cast<PlacementCategory>(rule.category));
    p.y -= 0.1f;
    if (rule.collide) {
      // Rocks become solid at 0.85 of their extent; other colliding scatter is not solid, at 0.6.
      map.addCollider(map.placements.size() - 1, f, rock, false, rock ? 0.85f : 0.6f);
      mask.stampDisc(x, z, q);
    }
  }
}

}  // namespace

// Bridson-style sampling. Cells are r/√2 wide, so a cell holds at most one accepted point, and
// scanning two cells each way covers every point closer than r. Unused cells hold a point far
// outside the map, so they never conflict.
std::vector<P2> samplePoissonDisc(int32_t size, float r, uint64_t& stream) {
  std::vector<P2> result;
  if (!(r > 0.0f) || size <= 0) return result;  // no spacing would never finish
  const float sizeF = static_cast<float>(size);
  const float toCell = 1.4142135f / r;
  const double cellsD = std::ceil(static_cast<double>(sizeF) * 1.4142135 / static_cast<double>(r));
  // At least one cell: a spacing wider than the map (or endless) leaves the first point alone.
  const int32_t n = static_cast<int32_t>(std::clamp(cellsD, 1.0, 65536.0));
  const size_t cellCount = static_cast<size_t>(n) * static_cast<size_t>(n);
  std::vector<P2> grid(cellCount, P2{-1e9f, -1e9f});
  result.reserve(cellCount / 2);
  std::vector<uint32_t> active;
  // The min puts coordinates on the far edge into the last cell, which matters when one cell is
  // wider than the map.
  auto cellOf = [&](float v) { return std::min(n - 1, static_cast<int32_t>(v * toCell)); };
  auto store = [&](P2 p) {
    grid[static_cast<size_t>(cellOf(p.z)) * static_cast<size_t>(n) + static_cast<size_t>(cellOf(p.x))] = p;
    active.push_back(static_cast<uint32_t>(result.size()));
    result.push_back(p);
  };
  const float z0 = nextUnitFloat(stream) * sizeF;
  const float x0 = nextUnitFloat(stream) * sizeF;
  store({x0, z0});
  const float r2 = r * r;
  const float step = 1.0001f * r;
  while (!active.empty()) {
    // Takes the top 32 bits of the draw and maps them onto [0, count) by multiply and shift.
    const size_t k = static_cast<size_t>((uint64_t{active.size()} * (splitMix64(stream) >> 32)) >> 32);
    const P2 from = result[active[k]];
    const float base = kFullTurn * nextUnitFloat(stream);
    bool found = false;
    // Twelve candidates 30° apart from a random base, each just over r from its parent, so the
    // parent never rejects them.
    for (int i = 0; i < 12 && !found; ++i) {
      const float angle = base + static_cast<float>(i) * kPi / 6.0f;
      const P2 c{from.x + step * std::cos(angle), from.z + step * std::sin(angle)};
      if (!(c.x >= 0.0f && c.x < sizeF && c.z >= 0.0f && c.z < sizeF)) continue;
      const int32_t cx = cellOf(c.x);
      const int32_t cz = cellOf(c.z);
      bool clear = true;
      for (int32_t gz = std::max(0, cz - 2); clear && gz <= std::min(n - 1, cz + 2); ++gz) {
        for (int32_t gx = std::max(0, cx - 2); gx <= std::min(n - 1, cx + 2); ++gx) {
          const P2 q = grid[static_cast<size_t>(gz) * static_cast<size_t>(n) + static_cast<size_t>(gx)];
          if ((q.x - c.x) * (q.x - c.x) + (q.z - c.z) * (q.z - c.z) < r2) {
            clear = false;
            break;
          }
        }
      }
      if (!clear) continue;
      store(c);
      found = true;
    }
    // A point with no room left leaves the active list by swap-and-pop. The order stays fixed for
    // a given stream.
    if (!found) {
      active[k] = active.back();
      active.pop_back();
    }
  }
  return result;
}

void placeLandmarksAndItems(MapGeneration& g) {
  MapData& map = g.map;
  ReservationMask mask(map.size);
  // Spawn (weight 0.5) and landmarks (0.6) reserve 0.8 of their radius; the arena (0.85) reserves
  // all of it. A 10 m spawn reserves 8 m.
  for (const FlattenDisc& d : g.discs) mask.stampDisc(d.x, d.z, (d.weight > 0.7f ? 1.0f : 0.8f) * d.radius);
  // Landmark parts and the ring neither check nor stamp the mask.
  placeLandmarkParts(g);
  placeArenaRing(g);
  uint64_t items = mixSeed(g.master, 3);
  ItemPlacer placer{g, mask, items};
  const auto& inter = g.biome.interactables;
  placer.placeOnJitteredGrid(inter.chest.id, g.layout.chestSpacing, 1.0f, PlacementCategory::Chest);
  placer.placeOnJitteredGrid(inter.shrine.id, g.layout.shrineSpacing, inter.shrine.scale, PlacementCategory::Shrine);
  placeLifestones(g, mask);
  g.timings.mark("landmarks+items");

  const auto& rules = g.biome.scatter;
  std::vector<uint64_t> streams(rules.size());
  // One stream per rule index, so each rule's sampling is independent of the others.
  for (size_t i = 0; i < rules.size(); ++i) streams[i] = mixSeed(g.master, 100 + i);
  std::vector<std::future<std::vector<P2>>> tasks;
  for (size_t i = 0; i < rules.size(); ++i) {
    // Each task advances only its own stream slot; placement continues it afterwards.
    tasks.push_back(std::async(std::launch::async, [size = map.size, r = rules[i].spacing, s = &streams[i]] {
      return samplePoissonDisc(size, r, *s);
    }));
  }
  std::vector<std::vector<P2>> samples;
  // Results are collected in rule order, whichever task finishes first, so samples[i] matches
  // rules[i].
  for (auto& task : tasks) samples.push_back(task.get());
  g.timings.mark("scatter sampling");

  // Placement runs serially because all rules share the mask; earlier rules get the ground first.
  for (size_t i = 0; i < rules.size(); ++i) placeScatter(g, mask, rules[i], samples[i], streams[i]);
  g.timings.mark("scatter placement");

  // Built last, once every collider exists.
  map.buildColliderGrid();
  g.timings.mark("collision grid");
}

}  // namespace ve
