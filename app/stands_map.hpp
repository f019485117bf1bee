#pragma once
// The Pit stands as a map: a flat arena floor inside a bowl of terraced tiers, a wall on the
// rim and columns along the top tier, all shaped by the colosseum settings.
#include <cstdint>

#include "gamedata/colosseum_settings.hpp"
#include "run/map_data.hpp"
#include "run/model_footprint.hpp"

namespace ve {

// The outer edge of the top tier's tread, from the centre.
float standsTopEdge(const ColosseumSettings& s);
// Where the player stands on entering: the outer edge of the first tread.
float standsEntryRadius(const ColosseumSettings& s);

// Terrain height at distance d from the centre.
float standsHeight(const ColosseumSettings& s, float d);
// The splat word at distance d: the floor is path ground, the tiers rock, the rim open ground.
uint32_t standsSplat(const ColosseumSettings& s, float d);

// The whole map: heights, splat, the ring pieces with their colliders, the collider grid.
MapData buildStandsMap(const ColosseumSettings& s, const FootprintProvider& footprints);

// An angle in [0, 6.282] drawn from a clock count.
float standsAngle(uint64_t clockNanoseconds);

}  // namespace ve
