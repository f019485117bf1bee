/*
 * Picks the first candidate motion table that resolves Ready, WalkForward and RunForward, gathers
 * one motion per clip slot, samples each through a PoseBaker into rows of a BakedAnimation, and
 * then bakes the part geometry. bakeClip appends one clip per motion, so clip i lands in slot i.
 * Death and Action fall back to the Ready motion so that their slots still exist, while hasDeath
 * and hasAction record whether the real motion was found.
 */
#include "render/skinned_baking.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "dat/dat_cache.hpp"
#include "dat/motion_index.hpp"
#include "render/baked_model.hpp"
#include "render/pose_baker.hpp"

namespace ve {
namespace {

// The animation texture holds a texel row per baked row and 16384 is the usual largest texture
// height; a stray tiny framerate would otherwise ask for millions of rows.
constexpr double kMaxClipRows = 16384;

// One clip to bake: its name, the motion to sample (a null motion makes bakeClip skip it), and the
// key stored as the clip's motionKey, which is zero for links and fallbacks.
struct Motion {
  const char* name;
  const MotionData* data;
  uint32_t motionKey;
};

const MotionData* cycle(const MotionTable& table, uint32_t key) {
  const auto it = table.cycles.find(key);
  return it != table.cycles.end() ? &it->second : nullptr;
}

// Appends a clip's rows; false when the motion yields no segment or no sane number of rows.
bool bakeClip(DatCache& cache, PoseBaker& poses, const Motion& motion, BakedAnimation& animation) {
  if (!motion.data) return false;
  poses.setMotion(cache, *motion.data);
  if (poses.segments.empty()) return false;
  float duration = 0.0f;
  for (const AnimSegment& s : poses.segments) duration += s.duration();
  // At 60 rows per second, a 1.25 s cycle gives 75 rows; a zero duration rounds to 0 and still
  // becomes one row below.
  const double rows = std::round(double{kRowsPerSecond} * duration);  // halves away from zero
  if (!std::isfinite(rows) || rows > kMaxClipRows) return false;

  AnimClip clip;
  clip.name = motion.name;
  clip.motionKey = motion.motionKey;
  clip.firstRow = animation.rowCount;
  clip.frameCount = std::max(1u, static_cast<uint32_t>(rows));
  clip.duration = duration;
  clip.velocity = motion.data->velocity;
  animation.rows.reserve(animation.rows.size() +
                         size_t{clip.frameCount} * poses.parts.size() * kFloatsPerPartRow);
  for (uint32_t k = 0; k < clip.frameCount; ++k) {
    // Samples run from time 0 up to just before the duration, so a looping cycle does not repeat
    // its first pose at the end; 75 rows step by duration / 75.
    poses.time = static_cast<float>(k) * duration / static_cast<float>(clip.frameCount);
    for (const PoseMatrix& m : poses.sample()) {
      for (int r = 0; r < 3; ++r) {
        // Each part's column-major 4x4 matrix is stored as its top three rows of four floats,
        // which are the three texels per part that the model shader fetches.
        for (int c = 0; c < 4; ++c) animation.rows.push_back(m[c * 4 + r]);
      }
    }
  }
  animation.rowCount += clip.frameCount;
  animation.clips.push_back(std::move(clip));
  return true;
}

}  // namespace

bool bakeSkinnedModel(DatCache& cache, MotionIndex& motionIndex, uint32_t setupId, const std::string& name,
                      BakedModel& model, std::string* error, uint16_t actionCommand, bool jumpClips,
                      const ModelOverrides* overrides) {
  const auto start = std::chrono::steady_clock::now();
  // A re-bake starts from nothing: no GPU objects, clips or slots of the last bake survive.
  releaseModelGpu(model);
  model = BakedModel{};
  const auto setup = cache.setup(setupId);
  if (!setup) return reportBakeError(name, "setup not found", error);

  model.name = name;
  model.setupId = setupId;
  // A Setup height at or below 0.1 becomes 1.8, and a radius at or below 0.05 becomes 0.5; the
  // radius is then kept within 0.25..1.5.
  model.height = setup->height > 0.1f ? setup->height : 1.8f;
  model.radius = std::clamp(setup->radius > 0.05f ? setup->radius : 0.5f, 0.25f, 1.5f);

  std::shared_ptr<const MotionTable> table;
  uint32_t readyKey = 0, walkKey = 0, runKey = 0;
  for (const uint32_t id : motionIndex.candidates(*setup)) {
    auto candidate = cache.motionTable(id);
    if (!candidate) continue;
    // Keys are resolved again for each candidate, so on success they belong to the table that was
    // kept; a candidate lacking any of the three is passed over.
    readyKey = candidate->resolveSubstate(kMotionReady);
    walkKey = candidate->resolveSubstate(kMotionWalkForward);
    runKey = candidate->resolveSubstate(kMotionRunForward);
    if (readyKey && walkKey && runKey) {
      table = std::move(candidate);
      model.motionTableId = id;
      break;
    }
  }
  if (!table) return reportBakeError(name, "no motion table with Ready/Walk/Run cycles", error);

  const MotionData* ready = cycle(*table, readyKey);
  std::vector<Motion> motions = {{"Ready", ready, readyKey},
                                 {"WalkForward", cycle(*table, walkKey), walkKey},
                                 {"RunForward", cycle(*table, runKey), runKey}};

  // Death prefers the link out of Ready, then the Dead cycle itself.
  const MotionData* death = table->findLink(readyKey, kMotionDead);
  if (!death) {
    if (const uint32_t deadKey = table->resolveSubstate(kMotionDead)) death = cycle(*table, deadKey);
  }
  model.hasDeath = death != nullptr;
  motions.push_back({"Death", death ? death : ready, 0});

  const MotionData* action = nullptr;
  if (actionCommand != 0) {
    const uint32_t actionKey = table->resolveSubstate(actionCommand);
    // A command that resolves to a substate uses that substate's cycle; otherwise the link from
    // Ready is used.
    action = actionKey ? cycle(*table, actionKey) : table->findLink(readyKey, actionCommand);
  } else {
    action = table->findAttack(readyKey);
  }
  model.hasAction = action != nullptr;
  motions.push_back({"Action", action ? action : ready, 0});

  if (jumpClips) {
    const uint32_t fallingKey = table->resolveSubstate(kMotionFalling);
    const MotionData* crouch = table->findLink(readyKey, kMotionCrouch);
    const MotionData* launch = table->findLink(readyKey, kMotionFalling);
    const MotionData* falling = nullptr;
    const MotionData* land = nullptr;
    const MotionData* landRun = nullptr;
    if (fallingKey) {
      falling = cycle(*table, fallingKey);
      land = table->findLink(fallingKey, kMotionReady);
      landRun = table->findLink(fallingKey, kMotionRunForward);
      if (!landRun) landRun = land;
    }
    // The jump clips are added only as a complete set of five; landRun falls back to land, so it
    // is non-null whenever land is.
    if (crouch && launch && falling && land) {
      model.hasJumpClips = true;
      motions.insert(motions.end(), {{"Crouch", crouch, 0},
                                     {"Launch", launch, 0},
                                     {"Falling", falling, fallingKey},
                                     {"Land", land, 0},
                                     {"LandRun", landRun, 0}});
    }
  }

  PoseBaker poses;
  BakedAnimation animation;
  // If the Setup's parts cannot be loaded, no clips are baked and the count check below fails.
  if (poses.load(cache, setupId)) {
    animation.partCount = static_cast<uint32_t>(poses.parts.size());
    // A motion that fails to bake is simply left out, and later clips would shift into its slot;
    // the count check below turns any such gap into a failure.
    for (const Motion& motion : motions) bakeClip(cache, poses, motion, animation);
  }
  model.animation = std::move(animation);

  const size_t wanted = model.hasJumpClips ? kClipSlotCount : kSlotAction + 1;
  if (model.animation.clips.size() != wanted) return reportBakeError(name, "failed to bake all clips", error);
  for (size_t slot = 0; slot < wanted; ++slot) model.clipSlots[slot] = static_cast<int32_t>(slot);
  const auto& clips = model.animation.clips;
  // Speeds come from the forward (Y) velocity of the walk and run cycles; values of 0.1 or less
  // leave walkSpeed and runSpeed as they were after the reset above.
  if (std::fabs(clips[kSlotWalk].velocity[1]) > 0.1f)
    model.walkSpeed = std::fabs(clips[kSlotWalk].velocity[1]);
  if (std::fabs(clips[kSlotRun].velocity[1]) > 0.1f) model.runSpeed = std::fabs(clips[kSlotRun].velocity[1]);

  if (!bakeGeometry(cache, setup->parts, model, overrides))
    return reportBakeError(name, "no geometry", error);

  model.bakeMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  return true;
}

}  // namespace ve
