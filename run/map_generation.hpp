#pragma once
// generateMap: turns a request (seed and kind) and a biome into a complete MapData:
// noise terrain, layout and paths, shaping, splat, landmarks and items, scatter, collider
// grid. Blocks the caller; the costly grids run as asynchronous tasks.
#include "gamedata/biome.hpp"
#include "run/map_data.hpp"
#include "run/model_footprint.hpp"

namespace ve {

// The same request and biome always give the same map (apart from the stage timings).
// The provider is called on the calling thread only. An exception thrown inside a stage
// task reaches the caller.
MapData generateMap(const MapRequest& request, const Biome& biome, const FootprintProvider& footprints);

}  // namespace ve
