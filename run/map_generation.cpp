/*
 * Builds one MapData by running the stage functions in a fixed order over a shared MapGeneration
 * state: noise, layout and paths, shaping, splat, then placements. Each stage reads what earlier
 * stages left in the map or the state, such as heights, discs, path distances and the lush grid,
 * so the order cannot change.
 */
#include "run/map_generation.hpp"

#include "gamedata/random.hpp"
#include "platform/clock.hpp"
#include "run/map_generation_stages.hpp"

namespace ve {

MapData generateMap(const MapRequest& request, const Biome& biome, const FootprintProvider& footprints) {
  MapData map;
  map.kind = request.kind;
  map.seed = request.seed;
  // The master stream S; every purpose derives its own seed from it.
  const uint64_t master = request.seed * kGoldenGamma - kStreamOffset;
  MapGeneration g{biome, footprints, map, mapLayoutFor(request.kind, biome), master, 0, {&map, nowNanoseconds()},
                  {},    {},         {},  {},                                {}};
  map.size = g.layout.size;
  map.verts = map.size + 1;
  map.maxSlope = biome.player.maxSlope;
  map.playerRadius = biome.player.radius;

  generateNoise(g);
  generateLayoutAndPaths(g);
  shapeTerrain(g);
  paintSplat(g);
  placeLandmarksAndItems(g);
  return map;
}

}  // namespace ve
