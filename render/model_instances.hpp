#pragma once
// The per-frame creature batches: one instance list per creature model, built from the
// simulation's enemy columns with interpolation, frustum culling, clip rows and hit-flash tint.
// sampleClip gives the rows of one clip at a time for single models (player, previews).
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "render/model_renderer.hpp"
#include "run/frustum.hpp"

namespace ve {

class Simulation;
struct AnimClip;
struct BakedAnimation;
struct BakedModel;

struct ClipRows {
  uint32_t rowA = 0;
  uint32_t rowB = 0;
  float blend = 0.0f;
};

// The looping clip at time t: f = t / duration x frameCount, wrapped into the clip; rows k and
// k + 1 (wrapping) with blend c - k. A clip without rows or duration gives its first row, blend 0.
ClipRows clipRows(const AnimClip& clip, float t);

// clipRows of the clip at that index; rows 0 and blend 0 for an index outside the clip list.
ClipRows sampleClip(const BakedAnimation& animation, int32_t clip, float t);

// prev + alpha x the shortest turn from prev to current (through pi when that is shorter).
float interpolateYaw(float prev, float current, float alpha);

// The enemy's tint lit by its hit flash f: (r + f (1.6 - r), g (1 - 0.7 f), b (1 - 0.7 f)).
std::array<float, 3> flashTint(float r, float g, float b, float flash);

// Empties lists and makes one per model; appends every enemy that passes the planes (when given)
// to the list of its model. Enemies whose model is past the list or whose clip slot is empty are
// skipped. Returns the number of instances appended.
uint32_t gatherModelInstances(const Simulation& simulation, std::span<const BakedModel> models,
                              const FrustumPlanes* planes, float alpha,
                              std::vector<std::vector<ModelInstance>>& lists);

}  // namespace ve
