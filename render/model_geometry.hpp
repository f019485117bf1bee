#pragma once
// ModelVertex: the vertex of every baked model. bakeGeometry merges the GfxObj meshes of a model's
// parts into one mesh with one 256x256 texture layer per distinct (surface, texture) pair;
// resampleImage brings any texture to a layer's size.
#include <array>
#include <cstdint>
#include <span>

#include "dat/texture_decoding.hpp"

namespace ve {

class DatCache;
struct BakedModel;
struct ModelOverrides;

struct ModelVertex {
  std::array<float, 3> position{};  // in the part's own space
  std::array<float, 3> normal{};    // negated on back sides
  std::array<float, 2> uv{};
  float part = 0.0f;   // part index, for the part's animated transform
  float layer = 0.0f;  // texture layer index
};
static_assert(sizeof(ModelVertex) == 40, "the model renderer's vertex layout is 40 bytes");

inline constexpr int32_t kLayerSize = 256;

// Replaces the model's vertices, indices and layers; true when at least one triangle was made.
// overrides may be null. Missing records and textures never fail it (magenta layers).
bool bakeGeometry(DatCache& cache, std::span<const uint32_t> parts, BakedModel& model,
                  const ModelOverrides* overrides);

// Bilinear with wrap-around addressing to n x n; an empty image gives opaque white.
RgbaImage resampleImage(const RgbaImage& image, int32_t n);

}  // namespace ve
