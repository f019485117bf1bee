#pragma once
// CameraRig: the orbit camera the shell hands the renderer each frame (Z-up world, metres,
// radians, vertical field of view in degrees). Kept here so the renderer and the shell share it.
namespace ve {

struct CameraRig {
  float targetX = 0.0f;
  float targetY = 0.0f;
  float targetZ = 0.0f;
  float distance = 5.0f;
  float yaw = 0.6f;     // about +Z from +X
  float pitch = 0.35f;  // above the ground plane
  float fovDegrees = 50.0f;
};

}  // namespace ve
