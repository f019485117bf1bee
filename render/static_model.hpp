#pragma once
// bakeStaticModel: a legacy model that needs no animation (a GfxObj, id top byte 0x01, or a
// Setup, 0x02, at rest) as a BakedModel with a one-row rest table, measured: height, radius,
// one box per part and the ground footprint map generation places it by.
#include <cstdint>
#include <string>

namespace ve {

class DatCache;
struct BakedModel;

// Footprint vertices: those at most this far above the model's lowest point (a tree's trunk,
// not its crown).
inline constexpr float kFootprintBand = 1.2f;

// The model is reset first (its GPU objects released). On failure error (may be null) holds
// "%08X" of the id + ": setup not found" or ": no geometry".
bool bakeStaticModel(DatCache& cache, uint32_t id, BakedModel& model, std::string* error);

}  // namespace ve
