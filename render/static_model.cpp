/*
 * Bakes a model with a one-row rest animation. A GfxObj id becomes a single part with an identity
 * row, while a Setup is posed once by a PoseBaker. After the geometry is baked, every vertex is
 * placed by its part's rest matrix, which gives the whole-model bounds, one box per part, and a
 * footprint taken from the lowest band of vertices.
 */
#include "render/static_model.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "dat/dat_cache.hpp"
#include "render/baked_model.hpp"
#include "render/pose_baker.hpp"

namespace ve {
namespace {

// Sentinel for empty min/max ranges; a box that still holds it stays inverted (min > max) and saw
// no vertex.
constexpr float kFar = 1e30f;

// Applies a column-major 4x4 affine matrix to a point, ignoring the bottom row.
std::array<float, 3> transformed(const std::array<float, 16>& m, const std::array<float, 3>& p) {
  return {m[0] * p[0] + m[4] * p[1] + m[8] * p[2] + m[12], m[1] * p[0] + m[5] * p[1] + m[9] * p[2] + m[13],
          m[2] * p[0] + m[6] * p[1] + m[10] * p[2] + m[14]};
}

}  // namespace

bool bakeStaticModel(DatCache& cache, uint32_t id, BakedModel& model, std::string* error) {
  releaseModelGpu(model);
  model = BakedModel{};
  model.setupId = id;
  char name[16];
  std::snprintf(name, sizeof(name), "%08X", id);
  model.name = name;

  std::vector<uint32_t> parts;
  BakedAnimation& animation = model.animation;
  if ((id >> 24) != 0x02) {
    parts = {id};
    animation.partCount = 1;
    animation.rows = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  } else {
    PoseBaker poses;
    if (!poses.load(cache, id)) return reportBakeError(model.name, "setup not found", error);
    parts = poses.parts;
    animation.partCount = static_cast<uint32_t>(parts.size());
    animation.rows.reserve(parts.size() * kFloatsPerPartRow);
    for (const PoseMatrix& m : poses.sample()) {
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) animation.rows.push_back(m[c * 4 + r]);
    }
  }
  animation.rowCount = 1;
  animation.clips.push_back(AnimClip{
      .name = "rest", .motionKey = 0, .firstRow = 0, .frameCount = 1, .duration = 1.0f, .velocity = {}});
  // Every slot from Ready to Action points at the single rest clip.
  for (int32_t slot = kSlotReady; slot <= kSlotAction; ++slot) model.clipSlots[slot] = 0;

  if (!bakeGeometry(cache, parts, model, nullptr)) return reportBakeError(model.name, "no geometry", error);

  std::vector<std::array<float, 16>> rest(animation.partCount);
  for (uint32_t p = 0; p < animation.partCount; ++p) rest[p] = animation.restMatrix(p);
  std::vector<std::array<float, 3>> points(model.vertices.size());
  float minX = kFar, minY = kFar, minZ = kFar, maxX = -kFar, maxY = -kFar, maxZ = -kFar;
  std::vector<std::array<float, 6>> boxes(animation.partCount, {kFar, kFar, kFar, -kFar, -kFar, -kFar});
  for (size_t i = 0; i < model.vertices.size(); ++i) {
    const ModelVertex& v = model.vertices[i];
    const auto part = static_cast<uint32_t>(v.part);
    const std::array<float, 3> p = part < rest.size() ? transformed(rest[part], v.position) : v.position;
    points[i] = p;
    minX = std::min(minX, p[0]), maxX = std::max(maxX, p[0]);
    minY = std::min(minY, p[1]), maxY = std::max(maxY, p[1]);
    minZ = std::min(minZ, p[2]), maxZ = std::max(maxZ, p[2]);
    if (part >= boxes.size()) continue;
    std::array<float, 6>& box = boxes[part];
    for (int k = 0; k < 3; ++k) {
      box[k] = std::min(box[k], p[k]);
      box[3 + k] = std::max(box[3 + k], p[k]);
    }
  }
  // Parts that received no vertex are dropped, so partBoxes can be shorter than partCount and its
  // indices need not match part numbers.
  std::erase_if(boxes, [](const std::array<float, 6>& box) { return box[0] > box[3]; });
  model.partBoxes = std::move(boxes);

  float fx0 = kFar, fx1 = -kFar, fy0 = kFar, fy1 = -kFar;
  for (const std::array<float, 3>& p : points) {
    // With minZ 0, only vertices at or below 1.2 count toward the footprint.
    if (p[2] > minZ + kFootprintBand) continue;
    fx0 = std::min(fx0, p[0]), fx1 = std::max(fx1, p[0]);
    fy0 = std::min(fy0, p[1]), fy1 = std::max(fy1, p[1]);
  }
  // Without any vertex in the band, the whole-model X and Y bounds stand in.
  if (fx0 > fx1) fx0 = minX, fx1 = maxX, fy0 = minY, fy1 = maxY;
  // The footprint's offsetZ and halfZ take the model's Y extent.
  model.footprint = ModelFootprint{.offsetX = (fx0 + fx1) / 2,
                                   .offsetZ = (fy0 + fy1) / 2,
                                   .halfX = (fx1 - fx0) / 2,
                                   .halfZ = (fy1 - fy0) / 2,
                                   .height = maxZ,
                                   .valid = true};
  // Height counts from the ground plane, or from the lowest vertex if that lies below it: Z from
  // -0.5 to 3 gives 3.5, and Z from 0.2 to 3 gives 3.
  model.height = maxZ - std::min(0.0f, minZ);
  // The radius is the largest X or Y coordinate from the origin, not a distance to a corner.
  model.radius = std::max({std::fabs(minX), std::fabs(maxX), std::fabs(minY), std::fabs(maxY)});
  return true;
}

}  // namespace ve
