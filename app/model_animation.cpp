/*
 * Turns one model's motion into a drawable instance. The clip is chosen from speed and whether the
 * model is airborne, the shell clock becomes a time in that clip, and the two rows and blend
 * between them are filled in. animatedInstance makes the choice; advanceModelAnimation wraps it to
 * draw a single instance through the caller's reused vector; clipDuration reads a slot's length
 * through the same bounds-checked lookup.
 */
#include "app/model_animation.hpp"

#include <algorithm>
#include <cmath>

#include "render/baked_model.hpp"
#include "render/model_instances.hpp"
#include "render/renderer.hpp"

namespace ve {
namespace {

constexpr float kRunAbove = 0.5f;  // m/s; slower shows the ready pose
constexpr float kFallingPoseSeconds = 0.3f;

// Two checks: the slot against the slot count, then the clip index stored in the slot (negative
// when empty) against the clip list. Either one failing gives null.
const AnimClip* clipInSlot(const BakedModel& model, int32_t slot) {
  if (slot < 0 || slot >= kClipSlotCount) return nullptr;
  const int32_t clip = model.clipSlots[static_cast<size_t>(slot)];
  if (clip < 0 || static_cast<size_t>(clip) >= model.animation.clips.size()) return nullptr;
  return &model.animation.clips[static_cast<size_t>(clip)];
}

}  // namespace

ModelInstance animatedInstance(const BakedModel& model, double clockSeconds, float x, float y, float z,
                               float yaw, float speed, bool airborne) {
  int32_t slot = kSlotReady;
  double rate = 1.0;
  if (speed > kRunAbove) {
    slot = kSlotRun;
    // The run clip plays faster as the speed outgrows the model's run speed. With runSpeed 4 and
    // speed 6 the rate is 1.5; a runSpeed of 0 is floored to 0.1, so speed 6 gives rate 60 rather
    // than a division by zero.
    rate = speed / std::max(0.1f, model.runSpeed);
  }
  double t = clockSeconds * rate;
  // Airborne overrides both slot and time, holding one fixed pose. Without jump clips the run or
  // ready choice stands.
  if (airborne && model.hasJumpClips) {
    slot = kSlotFalling;
    t = kFallingPoseSeconds;
  }
  ModelInstance instance{.x = x, .y = y, .z = z, .yaw = yaw};
  // With no clip in the slot, the instance keeps ModelInstance's default rows and blend.
  if (const AnimClip* clip = clipInSlot(model, slot)) {
    // The clock may count days since boot: a float of it moves in steps of a second or more, so
    // the clip time is reduced to one loop while still a double.
    if (clip->duration > 0.0f) t = std::fmod(t, static_cast<double>(clip->duration));
    const ClipRows rows = clipRows(*clip, static_cast<float>(t));
    instance.rowA = static_cast<float>(rows.rowA);
    instance.rowB = static_cast<float>(rows.rowB);
    instance.blend = rows.blend;
  }
  return instance;
}

void advanceModelAnimation(const ModelRenderer& renderer, std::vector<ModelInstance>& instances,
                           double clockSeconds, const BakedModel* model, float x, float y, float z, float yaw,
                           float speed, bool airborne) {
  if (!model) return;
  // assign keeps the vector's capacity across frames.
  instances.assign(1, animatedInstance(*model, clockSeconds, x, y, z, yaw, speed, airborne));
  renderer.drawInstances(*model, instances, kViewScene, false);
}

float clipDuration(const BakedModel& model, int32_t slot) {
  const AnimClip* clip = clipInSlot(model, slot);
  return clip ? clip->duration : 0.0f;
}

}  // namespace ve
