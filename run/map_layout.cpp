/*
 * Picks the per-kind map parameters. The Pit arena gets a fixed 60 m field with heights scaled to
 * 0.15, no boss arena, no landmarks and thinner scatter. A run map is 600 m and takes its edge,
 * disc, landmark and item settings from the biome.
 */
#include "run/map_layout.hpp"

#include <algorithm>
#include <limits>

#include "run/map_data.hpp"

namespace ve {
namespace {

// Biome counts are unsigned; anything above INT32_MAX clamps to it instead of wrapping to a
// negative count.
int32_t toI32(uint32_t v) { return static_cast<int32_t>(std::min<uint32_t>(v, std::numeric_limits<int32_t>::max())); }

}  // namespace

MapLayout mapLayoutFor(uint8_t kind, const Biome& biome) {
  MapLayout l;
  if (kind == kMapKindPitArena) {
    l.size = 60;
    l.heightScale = 0.15f;
    l.edgeWidth = 9.0f;
    l.edgeHeight = 12.0f;
    l.spawnRadius = 7.0f;
    l.arenaRadius = 0.0f;
    l.hasArena = false;
    // Both bounds are 0, so stage 2 skips landmark picking entirely.
    l.landmarkMin = l.landmarkMax = 0;
    l.scatterFactor = 0.6f;
    l.chestSpacing = 22.0f;
    l.shrineSpacing = 60.0f;
    l.lifestoneCount = toI32(biome.interactables.lifestone.pitCount);
    return l;
  }
  l.size = 600;
  l.heightScale = 1.0f;
  l.edgeWidth = biome.heightmap.edgeWidth;
  l.edgeHeight = biome.heightmap.edgeHeight;
  l.spawnRadius = biome.heightmap.spawnRadius;
  l.arenaRadius = biome.heightmap.arenaRadius;
  l.hasArena = true;
  l.landmarkMin = toI32(biome.landmarks.count[0]);
  l.landmarkMax = toI32(biome.landmarks.count[1]);
  l.scatterFactor = 1.0f;
  l.chestSpacing = biome.interactables.chest.spacing;
  l.shrineSpacing = biome.interactables.shrine.spacing;
  l.lifestoneCount = toI32(biome.interactables.lifestone.count);
  return l;
}

}  // namespace ve
