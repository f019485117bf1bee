#pragma once
// ModelFootprint: a model's ground footprint relative to its origin at scale 1, supplied
// to map generation by the shell through a FootprintProvider callback.
#include <cstdint>
#include <functional>

namespace ve {

struct ModelFootprint {
  float offsetX = 0.0f;
  float offsetZ = 0.0f;
  float halfX = 0.4f;
  float halfZ = 0.4f;
  float height = 1.0f;
  bool valid = false;  // the model was found
};

// Called on the generating thread only: the model caches behind it are not guarded.
using FootprintProvider = std::function<ModelFootprint(uint32_t model)>;

// The footprint with every number finite and the extents not negative (0 in place of a
// non-finite value), so outside data cannot poison the collider grid.
ModelFootprint sanitizedFootprint(const ModelFootprint& footprint);

}  // namespace ve
