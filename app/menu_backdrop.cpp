/*
 * Places the menu backdrop. The character and the portal are fixed offsets rotated by the camera
 * yaw, so both stay in front of the camera at any yaw.
 */
#include "app/menu_backdrop.hpp"

#include <cmath>
#include <numbers>

#include "render/baked_model.hpp"
#include "render/model_instances.hpp"

namespace ve {

CameraRig menuCameraRig() {
  return CameraRig{.targetX = 0.0f,
                   .targetY = 0.0f,
                   .targetZ = 1.0f,
                   .distance = 3.4f,
                   .yaw = -std::numbers::pi_v<float> / 2,
                   .pitch = 0.12f,
                   .fovDegrees = 45.0f};
}

ModelInstance menuPortalInstance(float y, float uiClock) {
  // The tint gain swings between 0.9 and 1.3, repeating every pi seconds of UI clock.
  const float k = 1.1f + 0.2f * std::sin(2.0f * uiClock);
  ModelInstance instance;
  // The portal sits 3 m from the character along (-cos y, -sin y). With yaw -pi/2 the character is
  // at (-0.5, 0) and the portal at (-0.5, 3).
  instance.x = 0.5f * std::sin(y) - 3.0f * std::cos(y);
  instance.y = -0.5f * std::cos(y) - 3.0f * std::sin(y);
  instance.z = -0.4f;
  instance.yaw = y + std::numbers::pi_v<float> / 2;
  instance.scale = 1.3f;
  instance.tintR = 0.8f * k;
  instance.tintG = 0.9f * k;
  instance.tintB = 1.3f * k;
  return instance;
}

ModelInstance menuCharacterInstance(const BakedModel& model, float y, float menuSpin, float uiClock) {
  ModelInstance instance;
  instance.x = 0.5f * std::sin(y);
  instance.y = -0.5f * std::cos(y);
  instance.z = 0.0f;
  instance.yaw = y - std::numbers::pi_v<float> / 2 + menuSpin;
  // The rows and the blend come from the ready slot's clip, sampled at the UI clock.
  const ClipRows rows = sampleClip(model.animation, model.clipSlots[kSlotReady], uiClock);
  instance.rowA = static_cast<float>(rows.rowA);
  instance.rowB = static_cast<float>(rows.rowB);
  instance.blend = rows.blend;
  return instance;
}

}  // namespace ve
