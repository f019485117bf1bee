// Map generation stages 1 to 4: noise heights, layout and paths, shaping, splat weights.
#include <algorithm>
#include <cmath>
#include <future>
#include <numbers>
#include <utility>

#include "gamedata/random.hpp"
#include "platform/clock.hpp"
#include "platform/noise.hpp"
#include "run/map_generation_stages.hpp"
#include "run/angle.hpp"

namespace ve {
namespace {


// c^2 (3 - 2c) of c = v clamped to [0, 1]; NaN counts as 0 so no weight turns NaN.
inline float smoothstep(float v) {
  const float c = v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
  return c * c * (3.0f - 2.0f * c);
}

inline float planarDistance(float dx, float dz) { return std::sqrt(dx * dx + dz * dz); }

// Any comparison with NaN is false, so NaN maps to 0.
inline float clamp01(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }

inline size_t vertexIndex(int32_t i, int32_t j, int32_t verts) {
  return static_cast<size_t>(j) * static_cast<size_t>(verts) + static_cast<size_t>(i);
}

// Records the current height, so a disc flattens toward the noise height at its centre, taken
// before shaping.
FlattenDisc makeDisc(const MapData& map, float x, float z, float radius, float weight) {
  return {x, z, radius, map.heightAt(x, z), weight};
}

// 9-tap box filter (offsets -4 .. +4, indices clamped) along one line of n samples with a
// stride, from src into dst, with one running sum.
void boxBlurLine(const float* src, float* dst, int32_t n, size_t stride) {
  // Reads past either end repeat the edge sample.
  auto at = [&](int32_t k) { return src[static_cast<size_t>(std::clamp(k, 0, n - 1)) * stride]; };
  float sum = 0.0f;
  // The first window covers offsets -4 to 4 around sample 0. Each step then adds sample i + 5 and
  // drops i - 4, keeping the sum on the window of i + 1.
  for (int32_t k = -4; k <= 4; ++k) sum += at(k);
  for (int32_t i = 0; i < n; ++i) {
    dst[static_cast<size_t>(i) * stride] = sum / 9.0f;
    sum += at(i + 5) - at(i - 4);
  }
}

}  // namespace

// Records the milliseconds since the previous mark, or since generation began, then restarts the
// count.
void MapTimings::mark(const std::string& name) {
  const uint64_t now = nowNanoseconds();
  map->timings.push_back({name, static_cast<double>(now - start) * 1e-6});
  start = now;
}

void generateNoise(MapGeneration& g) {
  const Biome::Heightmap& hm = g.biome.heightmap;
  uint64_t noiseStream = mixSeed(g.master, 1);
  int32_t seeds[5];
  // Five seeds masked to non-negative int32, one per noise grid.
  for (int32_t& seed : seeds) seed = static_cast<int32_t>(splitMix64(noiseStream) & 0x7FFFFFFFu);

  const NoiseNode fbm = fractalFbm(newSimplex(hm.baseScale), static_cast<int32_t>(hm.baseOctaves));
  const NoiseNode ridged = fractalRidged(newSimplex(hm.ridgeScale), static_cast<int32_t>(hm.ridgeOctaves));
  const NoiseNode mask = newSimplex(hm.ridgeMaskScale);
  const NoiseNode detail = newSimplex(hm.detailScale);
  const NoiseNode lush = newSimplex(g.biome.terrain.lushNoiseScale);
  const int32_t verts = g.map.verts;

  // Each task copies its node and writes only its own vector.
  auto grid = [verts](NoiseNode node, int32_t seed) {
    // Four grids run as tasks while the lush grid is built on the calling thread; get() rethrows
    // any task exception.
    return std::async(std::launch::async, [node, verts, seed] { return noiseGrid(node, verts, seed); });
  };
  auto fbmTask = grid(fbm, seeds[0]);
  auto ridgedTask = grid(ridged, seeds[1]);
  auto maskTask = grid(mask, seeds[2]);
  auto detailTask = grid(detail, seeds[3]);
  g.lush = noiseGrid(lush, verts, seeds[4]);
  const std::vector<float> fbmGrid = fbmTask.get();
  const std::vector<float> ridgedGrid = ridgedTask.get();
  const std::vector<float> maskGrid = maskTask.get();
  g.detail = detailTask.get();

  const float scale = g.layout.heightScale;
  g.map.heights.resize(fbmGrid.size());
  for (size_t k = 0; k < fbmGrid.size(); ++k) {
    // Maps the mask from -0.1 to 0.6 onto 0 to 1. A mask of 0.25 gives 0.5 and a smoothstep of
    // 0.5, so ridges appear only where the mask is high.
    const float m = clamp01((maskGrid[k] + 0.1f) * 1.4285713f);
    const float s = m * m * (3.0f - 2.0f * m);
    // 0.5 + 0.5·r turns a ridged value of -1 into 0 and 1 into 1, so the ridge term only raises
    // ground. The sum is then scaled by heightScale.
    g.map.heights[k] = (hm.baseAmplitude * fbmGrid[k] + hm.ridgeAmplitude * (0.5f + 0.5f * ridgedGrid[k]) * s +
                        hm.detailAmplitude * g.detail[k]) *
                       scale;
  }
  g.timings.mark("noise");
}

void generateLayoutAndPaths(MapGeneration& g) {
  MapData& map = g.map;
  const MapLayout& layout = g.layout;
  uint64_t& L = g.layoutStream;
  L = mixSeed(g.master, 2);
  const float size = static_cast<float>(map.size);

  // Spawn always sits at the map centre.
  map.spawnX = map.spawnZ = size / 2.0f;
  map.spawnRadius = layout.spawnRadius;
  g.discs.push_back(makeDisc(map, map.spawnX, map.spawnZ, map.spawnRadius, 0.5f));

  if (layout.hasArena) {
    const float angle = kFullTurn * nextUnitFloat(L);
    const auto& d = g.biome.bossArena.distance;
    // Distance is a fraction of half the map: size 600 with bounds 0.6 and 0.8 and a draw of 0.5
    // gives 0.7 · 300 = 210 m.
    const float distance = (d[0] + (d[1] - d[0]) * nextUnitFloat(L)) * size / 2.0f;
    map.arenaX = map.spawnX + distance * std::cos(angle);
    map.arenaZ = map.spawnZ + distance * std::sin(angle);
    map.arenaRadius = layout.arenaRadius;
    g.discs.push_back(makeDisc(map, map.arenaX, map.arenaZ, map.arenaRadius, 0.85f));
  }

  int32_t count = 0;
  if (layout.landmarkMax >= 1) {
    const int64_t span = std::max<int64_t>(1, int64_t{layout.landmarkMax} - layout.landmarkMin + 1);
    // A uniform count in [min, max]. When max < min the span clamps to 1 and the count is min; 3
    // to 5 gives a span of 3.
    count = layout.landmarkMin + static_cast<int32_t>((static_cast<uint64_t>(span) * (splitMix64(L) >> 32)) >> 32);
  }

  const auto& templates = g.biome.landmarks.templates;
  const size_t T = templates.size();
  std::vector<size_t> order(T);
  for (size_t k = 0; k < T; ++k) order[k] = k;
  // Fisher–Yates shuffle. Landmark i takes order[i % T], so a template repeats only after every
  // template has been used once.
  for (size_t n = T; n >= 2; --n) std::swap(order[n - 1], order[pickIndex(L, static_cast<uint32_t>(n))]);

  if (T > 0) {
    for (int32_t i = 0; i < count; ++i) {
      const size_t index = order[static_cast<size_t>(i) % T];
      const LandmarkTemplate& t = templates[index];
      const float margin = layout.edgeWidth + t.radius + 6.0f;
      // If all 300 attempts fail the landmark is dropped, so a map can hold fewer than count.
      for (int attempt = 0; attempt < 300; ++attempt) {
        const float x = margin + nextUnitFloat(L) * (size - 2.0f * margin);
        const float z = margin + nextUnitFloat(L) * (size - 2.0f * margin);
        bool clear = true;
        for (const FlattenDisc& d : g.discs) {
          // Clear of every disc so far, the new landmark discs included, by both radii plus 30 m,
          // and of every landmark centre by minSpacing.
          clear = clear && planarDistance(x - d.x, z - d.z) >= t.radius + d.radius + 30.0f;
        }
        for (const Landmark& l : map.landmarks) {
          clear = clear && planarDistance(x - l.x, z - l.z) >= g.biome.landmarks.minSpacing;
        }
        if (!clear) continue;
        map.landmarks.push_back({t.name, x, z, t.radius});
        g.landmarkYaws.push_back(kFullTurn * nextUnitFloat(L));
        g.landmarkTemplates.push_back(index);
        g.discs.push_back(makeDisc(map, x, z, t.radius, 0.6f));
        break;
      }
    }
  }

  // Each vertex starts at 255, no path near; carving only lowers values.
  map.pathDist.assign(static_cast<size_t>(map.verts) * static_cast<size_t>(map.verts), 255);
  // Paths are carved from spawn in landmark order, each drawing three values from the layout
  // stream, so this order is part of the map.
  for (const Landmark& l : map.landmarks) carvePath(g, map.spawnX, map.spawnZ, l.x, l.z);
  if (layout.hasArena) carvePath(g, map.spawnX, map.spawnZ, map.arenaX, map.arenaZ);
  g.timings.mark("layout+paths");
}

void carvePath(MapGeneration& g, float x0, float z0, float x1, float z1) {
  MapData& map = g.map;
  uint64_t& L = g.layoutStream;
  const float w = g.biome.terrain.pathWidth;
  // Wobble rates per segment: f1 in 15° to 37.5°, f2 in 37.5° to 75°, in radians.
  const float f1 = 0.2617994f + 0.3926991f * nextUnitFloat(L);
  const float f2 = 0.6544985f + 0.6544985f * nextUnitFloat(L);
  const float phase = 6.0f * nextUnitFloat(L);
  const float dx = x1 - x0;
  const float dz = z1 - z0;
  const float len = std::max(0.001f, std::sqrt(dx * dx + dz * dz));
  const float ux = dx / len;
  const float uz = dz / len;
  // 8% of the straight length, capped at 25 m; a 200 m path wobbles up to 16 m.
  const float amplitude = std::min(0.08f * len, 25.0f);
  const float top = static_cast<float>(map.verts - 1);
  // Box corner, truncated toward zero and clamped to the grid.
  auto vertexOf = [top](float v) { return static_cast<int32_t>(std::trunc(v > 0.0f ? (v < top ? v : top) : 0.0f)); };

  float qx = x0;
  float qz = z0;
  for (int32_t J = 1; J <= 12; ++J) {
    const float fJ = static_cast<float>(J);
    // The sin(Jπ/12) envelope is 0 at J = 12, so the last point lands exactly on the target; the
    // first segment starts at the source because q begins there.
    const float wobble = (0.7f * std::sin(f1 * fJ + phase) + 0.3f * std::sin(f2 * fJ)) *
                         std::sin(fJ * std::numbers::pi_v<float> / 12.0f);
    // The wobble shifts the point along the perpendicular (-uz, ux).
    const float px = x0 + dx * fJ / 12.0f - amplitude * wobble * uz;
    const float pz = z0 + dz * fJ / 12.0f + amplitude * wobble * ux;
    const float sx = px - qx;
    const float sz = pz - qz;
    // The floor keeps a zero-length segment from dividing by zero.
    const float s2 = std::max(sx * sx + sz * sz, 0.000001f);
    // Only vertices within 3 path widths of the segment's box are updated; the rest keep their
    // value.
    const int32_t i0 = vertexOf(std::min(qx, px) - 3.0f * w);
    const int32_t i1 = vertexOf(std::max(qx, px) + 3.0f * w);
    const int32_t j0 = vertexOf(std::min(qz, pz) - 3.0f * w);
    const int32_t j1 = vertexOf(std::max(qz, pz) + 3.0f * w);
    for (int32_t j = j0; j <= j1; ++j) {
      for (int32_t i = i0; i <= i1; ++i) {
        const float fi = static_cast<float>(i);
        const float fj = static_cast<float>(j);
        // Projects the vertex onto the segment, clamped to its ends, and measures the distance to
        // that nearest point.
        const float t = clamp01(((fi - qx) * sx + (fj - qz) * sz) / s2);
        const float ex = fi - (qx + t * sx);
        const float ez = fj - (qz + t * sz);
        const float d = std::sqrt(ex * ex + ez * ez);
        // In quarter metres, capped at 254: 2.3 m stores 9. The min keeps the nearest of all
        // segments and paths.
        const uint8_t q = static_cast<uint8_t>(std::min(4.0f * d, 254.0f));
        uint8_t& cell = map.pathDist[vertexIndex(i, j, map.verts)];
        cell = std::min(cell, q);
      }
    }
    qx = px;
    qz = pz;
  }
}

void shapeTerrain(MapGeneration& g) {
  MapData& map = g.map;
  const int32_t verts = map.verts;
  const float B = g.biome.heightmap.flattenBlend;
  std::vector<float>& h = map.heights;

  for (const FlattenDisc& d : g.discs) {
    // U spans the disc plus its blend band.
    const float U = B + d.radius;
    const int32_t top = verts - 1;
    auto lo = [](float v) { return v > 0.0f ? static_cast<int32_t>(std::min(v, 1e9f)) : 0; };
    const int32_t i0 = lo(d.x - U), i1 = std::min(top, lo(d.x + U) + 1);
    const int32_t j0 = lo(d.z - U), j1 = std::min(top, lo(d.z + U) + 1);
    for (int32_t j = j0; j <= j1; ++j) {
      for (int32_t i = i0; i <= i1; ++i) {
        const float dist = planarDistance(static_cast<float>(i) - d.x, static_cast<float>(j) - d.z);
        // Without a blend band the disc is a hard edge (its rim included) rather than 0 / 0.
        const float t = B != 0.0f ? clamp01((dist - d.radius) / B) : (dist <= d.radius ? 0.0f : 1.0f);
        // Radius 10 and blend 5: a vertex 12.5 m out has t = 0.5 and moves halfway to the disc
        // height.
        const float f = 1.0f - t * t * (3.0f - 2.0f * t);
        float& v = h[vertexIndex(i, j, verts)];
        // Discs run in creation order; where they overlap, a later disc blends from the result of
        // earlier ones.
        v = v + (d.height - v) * f;
      }
    }
  }

  // Path smoothing: blur along x, then along z.
  std::vector<float> across(h.size());
  std::vector<float> blurred(h.size());
  // The whole grid is blurred once (a separable 9×9 box), but the result is only used near paths.
  for (int32_t j = 0; j < verts; ++j) boxBlurLine(&h[vertexIndex(0, j, verts)], &across[vertexIndex(0, j, verts)], verts, 1);
  for (int32_t i = 0; i < verts; ++i) {
    boxBlurLine(&across[vertexIndex(i, 0, verts)], &blurred[vertexIndex(i, 0, verts)], verts, static_cast<size_t>(verts));
  }
  const float w = g.biome.terrain.pathWidth;
  for (size_t k = 0; k < h.size(); ++k) {
    const float d = static_cast<float>(map.pathDist[k]);
    // pathDist is in quarter metres. With width 3, vertices within 3 m take the blur fully, those
    // at 4.5 m half, and those at 6 m or more none; 255 never blends.
    if (!(d < 8.0f * w)) continue;
    const float t = clamp01((d - 4.0f * w) / (4.0f * w));
    h[k] += (blurred[k] - h[k]) * (1.0f - t * t * (3.0f - 2.0f * t));
  }

  const float edgeWidth = g.layout.edgeWidth;
  const float edgeHeight = g.layout.edgeHeight;
  for (int32_t j = 0; j < verts; ++j) {
    for (int32_t i = 0; i < verts; ++i) {
      // e is the distance in metres to the nearest map edge.
      const float e = static_cast<float>(std::min({i, j, map.size - i, map.size - j}));
      if (!(e < edgeWidth)) continue;
      const float r = 1.0f - e / edgeWidth;
      const float s = r * r * (3.0f - 2.0f * r);
      const float detail = g.detail[vertexIndex(i, j, verts)];
      // Edge width 20 at e = 10 gives r = 0.5 and s = 0.5, raising the vertex by half of
      // edgeHeight (times 0.85 + 0.3·detail) plus the detail value.
      h[vertexIndex(i, j, verts)] += s * edgeHeight * (0.85f + 0.3f * detail) + 2.0f * detail * r;
    }
  }
  g.timings.mark("shaping");
}

void paintSplat(MapGeneration& g) {
  MapData& map = g.map;
  const int32_t verts = map.verts;
  map.splat.assign(static_cast<size_t>(verts) * static_cast<size_t>(verts), 0);
  const Biome::Terrain& terrain = g.biome.terrain;

  // Each band writes only the splat entries of its rows and only reads heights and path distances,
  // so the eight bands can run at once.
  auto band = [&g, &map, &terrain, verts](int32_t rowBegin, int32_t rowEnd) {
    const std::vector<float>& h = map.heights;
    auto at = [&](int32_t i, int32_t j) {
      return h[vertexIndex(std::clamp(i, 0, verts - 1), std::clamp(j, 0, verts - 1), verts)];
    };
    const float w = terrain.pathWidth;
    for (int32_t j = rowBegin; j < rowEnd; ++j) {
      for (int32_t i = 0; i < verts; ++i) {
        const size_t k = vertexIndex(i, j, verts);
        const float ddx = at(i + 1, j) - at(i - 1, j);
        const float ddz = at(i, j + 1) - at(i, j - 1);
        // Central differences span 2 m, so dividing their squares by 4 gives the slope per metre.
        const float slope = std::sqrt((ddx * ddx + ddz * ddz) / 4.0f);
        // Rock is the larger of a height band rising over 6 m and a slope band between the two
        // slope limits.
        const float R = std::max(smoothstep((h[k] - terrain.rockHeightStart) / 6.0f),
                                 smoothstep((slope - terrain.rockSlopeStart) /
                                            (terrain.rockSlopeFull - terrain.rockSlopeStart)));
        // Full path weight within w/2 metres of a path, none from w metres out. With w = 4,
        // pathDist 12 (3 m) gives 0.5.
        float P = 1.0f - smoothstep((static_cast<float>(map.pathDist[k]) / 4.0f - w / 2.0f) / (w / 2.0f));
        for (const FlattenDisc& d : g.discs) {
          const float c = d.weight * d.radius;
          const float dist = planarDistance(static_cast<float>(i) - d.x, static_cast<float>(j) - d.z);
          // Discs paint path weight: full within 0.7 of weight times radius, fading to zero at
          // weight times radius.
          P = std::max(P, 1.0f - smoothstep((dist - 0.7f * c) / (0.3f * c)));
        }
        // Lush weight rises from threshold - 0.15 to threshold + 0.15.
        const float Lw = smoothstep((g.lush[k] - (terrain.lushThreshold - 0.15f)) * 3.3333333f);
        const float open = (1.0f - Lw) * (1.0f - P) * (1.0f - R);
        const float lushW = Lw * (1.0f - P) * (1.0f - R);
        const float pathW = P * (1.0f - R);
        const float rock = R;
        // The four weights always add to 1 by construction (rock over path over lush and open);
        // dividing by O only absorbs float error.
        const float O = open + lushW + pathW + rock;
        const int32_t b0 = static_cast<int32_t>(255.0f * open / O + 0.5f);
        const int32_t b1 = static_cast<int32_t>(255.0f * lushW / O + 0.5f);
        const int32_t b2 = static_cast<int32_t>(255.0f * pathW / O + 0.5f);
        // Rock takes what rounding leaves, so the four bytes add to 255 unless rounding
        // overshoots, when rock is 0.
        const int32_t b3 = std::max(0, 255 - b0 - b1 - b2);
        map.splat[k] = static_cast<uint32_t>(b0) | static_cast<uint32_t>(b1) << 8 | static_cast<uint32_t>(b2) << 16 |
                       static_cast<uint32_t>(b3) << 24;
      }
    }
  };
  std::vector<std::future<void>> tasks;
  for (int32_t b = 0; b < 8; ++b) {
    // Rows split as b·verts/8; with 601 vertices per side the bands are 0–75, 75–150 and so on up
    // to 601.
    tasks.push_back(std::async(std::launch::async, band, b * verts / 8, (b + 1) * verts / 8));
  }
  // Waits for all bands; get() rethrows any exception from a band.
  for (auto& task : tasks) task.get();
  g.timings.mark("splat");
}

}  // namespace ve
