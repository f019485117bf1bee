#pragma once
// Ring pieces of the Pit stands: the wall segments and columns the shell sets around the
// bowl, each with a collider that blocks but cannot be stood on.
#include <cstdint>

#include "run/map_data.hpp"
#include "run/model_footprint.hpp"

namespace ve {

struct RingPieceContext {
  float centre = 0.0f;  // the ring centre's x and z: half the map size
  MapData* map = nullptr;
  const FootprintProvider* footprints = nullptr;
};

// Places one piece at angle a on the circle of radius R, facing the centre.
void placeArenaRingPiece(const RingPieceContext& context, uint32_t model, float R, float a, float scale);

}  // namespace ve
