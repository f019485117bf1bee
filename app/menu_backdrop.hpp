#pragma once
// The menu backdrop: the portal glowing behind the shown character, both placed relative to the
// menu camera's yaw so they face it.
#include "render/camera_rig.hpp"
#include "render/model_renderer.hpp"

namespace ve {

struct BakedModel;

// The menu camera: target 1 m up, 3.4 m away, looking along +y.
CameraRig menuCameraRig();

// The portal 3 m behind the character, pulsing with the UI clock.
ModelInstance menuPortalInstance(float cameraYaw, float uiClock);
// The character half a metre in front of the target, turned towards the camera plus the spin
// input, playing its idle clip at the UI clock.
ModelInstance menuCharacterInstance(const BakedModel& model, float cameraYaw, float menuSpin, float uiClock);

}  // namespace ve
