/*
 * Clamps a footprint's numbers: offsets become 0 when not finite, extents become 0 when not finite
 * or not positive, and the valid flag is passed through unchanged.
 */
#include "run/model_footprint.hpp"

#include <cmath>

namespace ve {
namespace {

float finiteOr0(float v) { return std::isfinite(v) ? v : 0.0f; }
float extent(float v) { return std::isfinite(v) && v > 0.0f ? v : 0.0f; }

}  // namespace

ModelFootprint sanitizedFootprint(const ModelFootprint& footprint) {
  return {finiteOr0(footprint.offsetX), finiteOr0(footprint.offsetZ), extent(footprint.halfX),
          extent(footprint.halfZ),      extent(footprint.height),      footprint.valid};
}

}  // namespace ve
