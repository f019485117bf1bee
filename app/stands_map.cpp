/*
 * Builds the terrain for the pit arena: a square grid whose height and ground splat depend only on
 * each vertex's distance from the grid's centre. standsHeight turns that distance into a flat
 * floor, a smooth lip, stepped tiers joined by ramps and a rising outer wall, and standsTopEdge
 * and standsEntryRadius give the radii where the wall starts and the first tier's flat part ends.
 * buildStandsMap fills the grid, rings the tiers with wall and column models, and only then builds
 * the collider grid. standsAngle maps a clock reading to an angle from 0 to 6.282 radians.
 */
#include "app/stands_map.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "gamedata/random.hpp"
#include "run/arena_ring.hpp"

namespace ve {

namespace {

// Rim of the arena floor: the lip rises to the first tier over this width.
constexpr float kLipWidth = 0.6f;

// Clamps t to [0, 1] first, so inputs outside the ramp hold at 0 or 1 instead of overshooting; the
// cubic eases in and out, e.g. t = 0.5 gives 0.5 and t = 0.25 gives 0.15625.
float smoothStep(float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

// Radial distance from the start of one tier to the start of the next: its flat part plus the ramp
// up to the following tier.
float tierPitch(const ColosseumSettings& s) { return s.tierWidth + s.rampWidth; }

}  // namespace

// The last tier has no ramp, so one rampWidth is taken back; e.g. arenaRadius 20, tiers 4,
// tierWidth 2, rampWidth 1 gives 20 + 0.6 + 12 - 1 = 31.6, where standsHeight starts its outer
// wall.
float standsTopEdge(const ColosseumSettings& s) {
  return s.arenaRadius + kLipWidth + static_cast<float>(s.tiers) * tierPitch(s) - s.rampWidth;
}

// Outer edge of the first tier's flat part; e.g. arenaRadius 20 and tierWidth 2 give 22.6.
float standsEntryRadius(const ColosseumSettings& s) { return s.arenaRadius + kLipWidth + s.tierWidth; }

float standsHeight(const ColosseumSettings& s, float d) {
  const float r0 = s.arenaRadius;
  if (d <= r0) return 0.0f;
  if (d < r0 + kLipWidth) return s.firstTierHeight * smoothStep((d - r0) / kLipWidth);
  const float u = d - (r0 + kLipWidth);
  const float pitch = tierPitch(s);
  // A tier pitch that is not above 0 is refused when the settings load; guard all the same.
  const float kf = pitch > 0.0f ? std::trunc(u / pitch) : static_cast<float>(s.tiers);
  // At least one tier is assumed, so zero or negative tier counts still produce a top tier and a
  // wall.
  const int32_t n = std::max(s.tiers, 1);
  if (kf < static_cast<float>(n)) {
    const int32_t k = static_cast<int32_t>(kf);
    float h = s.firstTierHeight + static_cast<float>(k) * s.tierRise;
    const float r = u - static_cast<float>(k) * pitch;
    // Only the part past the flat width ramps, and the top tier never does; e.g. tierWidth 2,
    // rampWidth 1, firstTierHeight 1, tierRise 0.5, u = 2.5 gives r = 2.5 and h = 1 + 0.5 *
    // smoothStep(0.5) = 1.25.
    if (r > s.tierWidth && k != n - 1) h += s.tierRise * smoothStep((r - s.tierWidth) / s.rampWidth);
    return h;
  }
  // Adding rampWidth back makes the wall begin exactly at standsTopEdge; the width is held at 0.1
  // or more so a zero width cannot divide by zero.
  const float wall = (u - static_cast<float>(n) * pitch + s.rampWidth) / std::max(0.1f, s.outerWallWidth);
  return s.firstTierHeight + static_cast<float>(n - 1) * s.tierRise + s.outerWallHeight * smoothStep(wall);
}

uint32_t standsSplat(const ColosseumSettings& s, float d) {
  // The half-unit margins move the floor edge inward and the tier edge outward by 0.5 from the
  // radii standsHeight uses.
  if (d < s.arenaRadius - 0.5f) return 0x00FF0000u;       // path ground: the arena floor
  if (d < standsTopEdge(s) + 0.5f) return 0xFF000000u;    // rock: the tiers
  return 0x000000FFu;                                      // open ground: the rim and beyond
}

MapData buildStandsMap(const ColosseumSettings& s, const FootprintProvider& footprints) {
  MapData map;
  map.kind = kMapKindPitArena;
  map.seed = 7;
  map.size = s.size;
  // One more vertex than cells along each side; size 64 gives 65 × 65 = 4225 heights and splats.
  map.verts = s.size + 1;
  const float c = static_cast<float>(s.size) * 0.5f;
  const size_t count = static_cast<size_t>(map.verts) * static_cast<size_t>(map.verts);
  map.heights.resize(count);
  map.splat.resize(count);
  // Every vertex gets the same path distance of 255.
  map.pathDist.assign(count, 255);
  for (int32_t z = 0; z < map.verts; ++z) {
    for (int32_t x = 0; x < map.verts; ++x) {
      // Distance is measured from the grid centre c = size / 2, so the rings are centred on the
      // map and the spawn and arena share that point.
      const float d = std::hypot(static_cast<float>(x) - c, static_cast<float>(z) - c);
      const size_t i = static_cast<size_t>(z) * static_cast<size_t>(map.verts) + static_cast<size_t>(x);
      map.heights[i] = standsHeight(s, d);
      map.splat[i] = standsSplat(s, d);
    }
  }
  map.spawnX = map.spawnZ = c;
  map.spawnRadius = 4.0f;
  map.arenaX = map.arenaZ = c;
  map.arenaRadius = s.arenaRadius;
  map.maxSlope = 0.7f;
  map.playerRadius = 0.45f;

  const RingPieceContext ring{.centre = c, .map = &map, .footprints = &footprints};
  const float e = standsTopEdge(s);
  constexpr float kTau = 2.0f * std::numbers::pi_v<float>;
  if (s.wallModel != 0) {
    // Wall pieces sit 1.5 beyond the outer wall's width, evenly spaced from angle 0; a segment
    // count of 0 or less places none.
    for (int32_t h = 0; h < s.wallSegments; ++h) {
      placeArenaRingPiece(ring, s.wallModel, e + s.outerWallWidth + 1.5f,
                          kTau * static_cast<float>(h) / static_cast<float>(s.wallSegments), s.wallScale);
    }
  }
  if (s.columnModel != 0) {
    // Columns sit just inside the top edge at odd multiples of π / columns, so the first of 8 is
    // at π / 8, half a step off angle 0; a count of 0 or less places none.
    for (int32_t i = 0; i < s.columns; ++i) {
      placeArenaRingPiece(ring, s.columnModel, e - 1.0f,
                          std::numbers::pi_v<float> * static_cast<float>(2 * i + 1) / static_cast<float>(s.columns),
                          s.columnScale);
    }
  }
  // Built last, after every ring piece has been placed.
  map.buildColliderGrid();
  return map;
}

float standsAngle(uint64_t clockNanoseconds) {
  // The clock is scrambled by splitMix64, so nearby clock readings give unrelated angles.
  uint64_t state = clockNanoseconds * kGoldenGamma - kStreamOffset;
  // Taking the result modulo 6283 and scaling by 0.001 gives 0.000 to 6.282 radians in steps of
  // 0.001.
  return static_cast<float>(splitMix64(state) % 6283) * 0.001f;
}

}  // namespace ve
