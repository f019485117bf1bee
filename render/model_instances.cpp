/*
 * Builds the per-frame creature batches, one instance list per model, from the simulation's enemy
 * columns. gatherModelInstances does this per enemy in five steps: it finds the clip slot for the
 * enemy's animation state, blends its previous and current position by alpha, culls it against a
 * per-model sphere, takes two animation rows from clipRows and tints it with flashTint. clipRows
 * wraps a time into a looping clip. sampleClip adds an index check for callers that show a single
 * model.
 */
#include "render/model_instances.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "render/baked_model.hpp"
#include "run/simulation.hpp"

namespace ve {
namespace {

// One full turn, used to fold yaw differences into a single turn.
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

// Culling figures per model, before the enemy's scale: the sphere centre's height above the feet,
// and a radius equal to the larger of the height and the diameter.
struct CullEntry {
  float halfHeight = 0.0f;
  float sphereRadius = 0.0f;
};

}  // namespace

ClipRows clipRows(const AnimClip& clip, float t) {
  if (clip.frameCount == 0) return {clip.firstRow, clip.firstRow, 0.0f};
  const auto frames = static_cast<float>(clip.frameCount);
  // A zero duration makes f zero, so every t maps to the first row.
  const float f = clip.duration > 0.0f ? t / clip.duration * frames : 0.0f;
  // fmod keeps the sign of f, so negative times are moved up: with 4 frames, f = -1 gives c = 3.
  float c = std::fmod(f, frames);
  if (c < 0.0f) c += frames;
  // A non-finite t or duration leaves c non-finite; such input shows the first row.
  if (!std::isfinite(c)) c = 0.0f;
  // The min stops k reaching frameCount when rounding leaves c equal to frames.
  const uint32_t k = std::min(clip.frameCount - 1, static_cast<uint32_t>(c));
  // Example: firstRow 10, 4 frames, c = 3.25 gives rows 13 and 10 (back to the start), blend 0.25.
  return {clip.firstRow + k, clip.firstRow + (k + 1) % clip.frameCount, c - static_cast<float>(k)};
}

ClipRows sampleClip(const BakedAnimation& animation, int32_t clip, float t) {
  if (clip < 0 || static_cast<size_t>(clip) >= animation.clips.size()) return {};
  return clipRows(animation.clips[static_cast<size_t>(clip)], t);
}

// Example: prev 3.0, current -3.0 gives d = -6.0, then about +0.28, so the turn goes through pi
// rather than back round.
float interpolateYaw(float prev, float current, float alpha) {
  float d = std::fmod(current - prev, kTwoPi);
  if (d > std::numbers::pi_v<float>) d -= kTwoPi;
  if (d < -std::numbers::pi_v<float>) d += kTwoPi;
  return prev + alpha * d;
}

std::array<float, 3> flashTint(float r, float g, float b, float flash) {
  // At flash 1, red goes to 1.6 while green and blue drop to 0.3 of their value.
  return {r + flash * (1.6f - r), g * (1.0f - 0.7f * flash), b * (1.0f - 0.7f * flash)};
}

uint32_t gatherModelInstances(const Simulation& simulation, std::span<const BakedModel> models,
                              const FrustumPlanes* planes, float alpha,
                              std::vector<std::vector<ModelInstance>>& lists) {
  const EnemyColumns& e = simulation.enemies;
  const size_t count = e.size();
  // Lists are only cleared, so the inner vectors keep their capacity from frame to frame.
  lists.resize(models.size());
  for (std::vector<ModelInstance>& list : lists) {
    list.clear();
    list.reserve(count);
  }
  // One entry per model, whatever their number.
  std::vector<CullEntry> cull(models.size());
  for (size_t m = 0; m < models.size(); ++m)
    cull[m] = {models[m].height * 0.5f, std::max(models[m].height, 2.0f * models[m].radius)};

  uint32_t gathered = 0;
  for (size_t i = 0; i < count; ++i) {
    const size_t m = e.animIndex[i];
    if (m >= models.size()) continue;
    const BakedModel& model = models[m];
    const uint8_t state = e.animState[i];
    // A state past the slot table, a slot of -1 or a slot past the clip list skips the enemy.
    const int32_t slot = state < kClipSlotCount ? model.clipSlots[state] : -1;
    if (slot < 0 || static_cast<size_t>(slot) >= model.animation.clips.size()) continue;

    // The simulation's z becomes the instance's y and its y the instance's z; the frustum test
    // below uses the same order.
    const float x = e.prevX[i] + alpha * (e.x[i] - e.prevX[i]);
    const float z = e.prevZ[i] + alpha * (e.z[i] - e.prevZ[i]);
    const float y = e.prevY[i] + alpha * (e.y[i] - e.prevY[i]);
    const float s = e.scale[i];
    if (planes && !sphereInFrustum(*planes, x, z, y + s * cull[m].halfHeight, s * cull[m].sphereRadius))
      continue;

    ClipRows rows = clipRows(model.animation.clips[static_cast<size_t>(slot)], e.shownAnimTime[i]);
    // Far enemies hold row A with no blend.
    if (e.far[i]) rows.blend = 0.0f;
    const std::array<float, 3> tint = flashTint(e.tintR[i], e.tintG[i], e.tintB[i], e.flash[i]);
    lists[m].push_back(ModelInstance{.x = x,
                                     .y = z,
                                     .z = y,
                                     .yaw = interpolateYaw(e.prevFacing[i], e.facing[i], alpha),
                                     .rowA = static_cast<float>(rows.rowA),
                                     .rowB = static_cast<float>(rows.rowB),
                                     .blend = rows.blend,
                                     .scale = s,
                                     .tintR = tint[0],
                                     .tintG = tint[1],
                                     .tintB = tint[2],
                                     .tintA = 1.0f});
    ++gathered;
  }
  return gathered;
}

}  // namespace ve
