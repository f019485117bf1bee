#include "run/arena_ring.hpp"

#include <cmath>
#include <numbers>

namespace ve {

void placeArenaRingPiece(const RingPieceContext& context, uint32_t model, float R, float a, float scale) {
  MapData& map = *context.map;
  Placement p;
  p.model = model;
  p.x = context.centre + R * std::cos(a);
  p.z = context.centre + R * std::sin(a);
  p.y = map.heightAt(p.x, p.z);
  p.yaw = a + std::numbers::pi_v<float> / 2.0f;
  p.scale = scale;
  p.category = PlacementCategory::LandmarkPart;
  const ModelFootprint footprint = (*context.footprints)(model);
  // addCollider's rules at factor 1: a box that blocks but cannot be stood on.
  map.placements.push_back(p);
  map.addCollider(map.placements.size() - 1, footprint, false, true, 1.0f);
}

}  // namespace ve
